// The Win32 layer takes an executable's own dialog templates and strings, as the system
// does, ahead of the registered tables (this test program carries both: see its .rc).
#include <gtest/gtest.h>

#include "platform/core/string_table.h"
#include "platform/testing/driver.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/win32/window.h"

namespace {
constexpr DialogControlTemplate kControls[] = {
    {u"BUTTON", 1, u"OK", 25, 12, 50, 14, 0x50010001, 0},
};
constexpr DialogTemplate kTemplate{
    0, 0, 100, 40, 0x90C800C8, 0, u"From the table", u"MS Shell Dlg", 8, 0, false, 1, kControls};
constexpr platform::StringEntry kStrings[] = {{300, u"From the table's strings"},
                                              {301, u"Only in the table"}};

class App : public CWinApp {};
}  // namespace

TEST(ModuleResources, TheExecutablesTemplateAndStringsComeFirst) {
    App app;
    platform::RegisterDialogTemplate(100, &kTemplate);
    platform::RegisterStringTable(kStrings);
    EXPECT_EQ(platform::LoadString(300), u"From the table's strings") << "before";
    platform::win32::UseModuleStrings();
    EXPECT_EQ(platform::LoadString(300), u"From the module's string table");
    EXPECT_EQ(platform::LoadString(301), u"Only in the table");
    EXPECT_EQ(platform::LoadString(platform::IDS_OUT_OF_MEMORY), u"Out of memory.");

    CDialog dialog(100);
    CString caption;
    platform::testing::InsideModalLoop inside([&] {
        caption = dialog.GetWindowText();
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, u"From the module");
}
