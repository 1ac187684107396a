// The program's resources: every text it shows, its dialog templates, icon and bitmap.
#include "ui/resource.h"

#include "platform/core/string_table.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_strings.h"

// Declared outside the unnamed namespace, where the names would get internal linkage and not reach
// their definitions. The sizes come separately because sizeof does not work on an array of unknown
// bound.
extern const unsigned char kIconMainframe[];
extern const std::size_t kIconMainframeSize;
extern const unsigned char kBitmapBackground[];
extern const std::size_t kBitmapBackgroundSize;

namespace {

// The code fills %1 and %2 by position, so a reworded text must keep each number's meaning.
// IDS_ANNOUNCE_PLACE is nested: pick 3 with a count of 5 gives "3 of 5", which then becomes %1 of
// IDS_ANNOUNCE_WINNER, as in "Winner 3 of 5: ...". The texts ending in _ONE are for a count of
// exactly 1 and take no number. An & marks the next letter as the menu's access key.
constexpr platform::StringEntry kStrings[] = {
    {IDS_ABOUTBOX, u"&About Lumivo..."},
    {IDS_FAILED_TO_OPEN, u"Failed to open file "},
    {IDS_READ_INCOMPLETE,
     u"The file %1 could not be read completely. Lumivo does not draw from part of a roster "
     u"and will now close."},
    {IDS_POOL_EMPTY, u"No participants are left to draw."},
    {IDS_ROSTER_HOLDS_NONE, u"The file %1 holds no participants."},
    {IDS_POOL_RAN_OUT, u"No participants are left to draw: %1 of %2 winners could be drawn."},
    {IDS_ROSTER_FILTER, u"*.csv|*.csv||"},
    {IDS_ROSTER_EXTENSION, u"csv"},
    {IDS_COLUMN_NO, u"No"},
    {IDS_COLUMN_NAME, u"Name"},
    {IDS_COLUMN_CHN_NAME, u"Chn Name"},
    {IDS_COLUMN_TEL, u"Tel"},
    {IDS_COLUMN_CLUB, u"Club"},
    {IDS_READOUT_FACE, u"Arial"},
    {IDS_ANNOUNCE_STARTED, u"Draw started: %1 winners."},
    {IDS_ANNOUNCE_STARTED_ONE, u"Draw started: 1 winner."},
    {IDS_ANNOUNCE_PLACE, u"%1 of %2"},
    {IDS_ANNOUNCE_WINNER, u"Winner %1: %2."},
    {IDS_ANNOUNCE_FINISHED, u"Draw finished: %1 winners."},
    {IDS_ANNOUNCE_FINISHED_ONE, u"Draw finished: 1 winner."},
    {IDS_WINNERS_NAME, u"Winners"},
    {IDS_START_DESCRIPTION, u"Start the draw"},
    {IDS_STOP_DESCRIPTION, u"Stop: fix the winner"},
    {IDS_CLOSE_DESCRIPTION, u"Close Lumivo"},
    {IDS_COPY_WINNERS, u"Copy &winners"},
    {IDS_ANNOUNCE_COPIED, u"Winners copied: %1 rows."},
    {IDS_ANNOUNCE_COPIED_ONE, u"Winners copied: 1 row."},
    // The window layer's texts.
    {platform::IDS_ACCESSIBLE_CELL, u"%1: %2"},
    {platform::IDS_ACCESSIBLE_EMPTY_CELL, u"empty"},
    {platform::IDS_DISPLAY_UNREACHABLE,
     u"Cannot open the display %1. Log in to the desktop and start Lumivo there. Without a "
     u"desktop, unset DISPLAY and WAYLAND_DISPLAY, then run bash scripts/dev.sh run: it shows "
     u"Lumivo on a virtual screen."},
    {platform::IDS_NO_DISPLAY,
     u"No display was found: neither DISPLAY nor WAYLAND_DISPLAY is set. Log in to the desktop "
     u"and start Lumivo there, or run bash scripts/dev.sh run: it shows Lumivo on a virtual "
     u"screen."},
};

// Buttons 1 and 2 carry the standard numbers IDOK and IDCANCEL, which the dialog manager uses for
// Enter and Escape; EndDraw relies on the first when it makes IDOK the default again. The labels
// can share -1 because nothing looks them up. The bottom row is laid out edge to edge: stop starts
// at 288 and is 177 wide, so close starts at 465, and 465 + 37 = 502 is also the right edge of the
// readout and the list (7 + 495). Changing one width means moving its neighbours.
constexpr DialogControlTemplate kMainControls[] = {
    // Each label just before its control: the system's accessible objects name an edit
    // after the static text that comes before it. Labels are no tab stops, so the tab
    // order stays the controls' own.
    {u"STATIC", -1, u"Name：", 7, 7, 27, 8, 0x50020000, 0},
    {u"EDIT", IDC_READOUT, u"", 7, 19, 495, 71, 0x50810080, 0},
    {u"SysListView32", IDC_WINNERS, u"", 7, 93, 495, 130, 0x50810801, 0x00000200},
    {u"STATIC", -1, u"Count:", 7, 228, 23, 8, 0x50020000, 0},
    {u"EDIT", IDC_COUNT, u"", 7, 238, 78, 19, 0x50810080, 0},
    {u"msctls_updown32", IDC_COUNT_SPIN, u"", 95, 242, 11, 14, 0x50000036, 0},
    {u"BUTTON", 1, u"开始Lumivo", 107, 231, 180, 25, 0x50010001, 0},
    {u"BUTTON", 2, u"关闭", 465, 231, 37, 25, 0x50010000, 0},
    {u"BUTTON", IDC_STOP, u"结束", 288, 231, 177, 25, 0x50010001, 0},
};

// Height 263 leaves room under the lowest control, the count field, which ends at 238 + 19 = 257.
constexpr DialogTemplate kMainTemplate{
    0, 0, 509,   263, 0x90C800C8,   0x00040000, u"Lumivo", u"MS Shell Dlg",
    8, 0, false, 1,   kMainControls};

// The first control has no text; its last value, IDR_MAINFRAME, names the picture and must match
// the number the icon is registered under. The button is IDOK, which ends the modal loop that
// OnSysCommand starts with DoModal.
constexpr DialogControlTemplate kAboutControls[] = {
    {u"STATIC", -1, nullptr, 14, 14, 21, 20, 0x50000003, 0, IDR_MAINFRAME},
    {u"STATIC", -1, u"Lumivo, Version 1.0", 42, 14, 114, 8, 0x50020080, 0},
    {u"STATIC", -1, u"© 2026 the Lumivo developers", 42, 26, 114, 8, 0x50020000, 0},
    {u"BUTTON", 1, u"OK", 113, 41, 50, 14, 0x50030001, 0},
};

constexpr DialogTemplate kAboutTemplate{
    0, 0, 170, 62, 0x80C800C8, 0, u"About Lumivo", u"MS Shell Dlg", 8, 0, false, 1, kAboutControls};

}  // namespace

namespace ui {
void RegisterResources() {
    // A local static is initialised once, even with several threads calling, so later calls
    // register nothing. If a registration throws, the static stays uninitialised and the next call
    // runs the whole list again.
    static const bool registered = [] {
        platform::RegisterStringTable(kStrings);
        // The templates are handed over by address. They are namespace-scope constants, so the
        // pointers stay good for the program's whole run; a template built on the stack here would
        // not do.
        platform::RegisterDialogTemplate(IDD_MAIN, &kMainTemplate);
        platform::RegisterDialogTemplate(IDD_ABOUTBOX, &kAboutTemplate);
        platform::RegisterBinaryResource(platform::ResourceKind::Icon, IDR_MAINFRAME,
                                         kIconMainframe, kIconMainframeSize);
        platform::RegisterBinaryResource(platform::ResourceKind::Bitmap, IDB_BACKGROUND,
                                         kBitmapBackground, kBitmapBackgroundSize);
        // The value carries no meaning; it only gives the static something to be initialised with.
        return true;
    }();
    (void)registered;
}
}  // namespace ui
