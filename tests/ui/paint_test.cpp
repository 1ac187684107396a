// The window's own look: the white background, the icon, the window menu and the About box.
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <map>

#include "app/lumivo_app.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "qt_harness.h"

// Checks the look of the main window and its About box through the Qt widgets behind them: pixels
// grabbed from the window, menu entries, icons and focus. The main-window tests hand Run a roster
// and a body that is called while the dialog is up. The message that opens the About box does not
// return until the box ends, so a ModalWatcher is set up first and does its checks from a timer
// inside the box's own event loop. Two tests compare the embedded bitmap and icon bytes with their
// formats, and one drives a dialog made from a template of its own.
extern const unsigned char kIconMainframe[];
// The arrays are declared without a bound, so sizeof cannot measure them here and each needs its
// length as a separate constant.
extern const std::size_t kIconMainframeSize;
extern const unsigned char kBitmapBackground[];
extern const std::size_t kBitmapBackgroundSize;

using namespace testing_ui;

namespace {
// Runs check on the first visible modal window that appears, then closes it with Esc.
class ModalWatcher {
  public:
    // Must be constructed before the call that opens the box, since that call blocks. The timer
    // then fires in the box's nested event loop and polls until the box is there. The callbacks
    // hold this, so the watcher has to stay in place while the box is open.
    explicit ModalWatcher(std::function<void(QWidget*)> check) : m_check(std::move(check)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = nullptr;
            // The box is recognised by being visible and by its title, so a message box with
            // another title opened over it is not taken for it.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QStringLiteral("About Lumivo"))
                    modal = w;
            // The timer is still running here, so the search is repeated on a later pass of the
            // event loop.
            if (modal == nullptr)
                return;
            // Stopped before the check, because waiting and key clicks process events: a running
            // timer would enter this handler again and count the same box twice.
            m_timer.stop();
            ++seen;
            // Focus and key handling depend on the active window, and a box that is visible may
            // not have been activated yet.
            EXPECT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
            m_check(modal);
            // A check that did not end the box: close it later, and say so.
            QPointer<QWidget> box(modal);
            // Without this a check that returns early, say at a failed ASSERT, would leave the
            // opening call blocked for good. The QPointer turns null once the widget is deleted,
            // and the test of it comes first, so a late callback then touches neither the box nor
            // the watcher.
            QTimer::singleShot(200, [this, box] {
                if (box && box->isVisible()) {
                    forced = true;
                    QTest::keyClick(box, Qt::Key_Escape);
                }
            });
        });
        // An interval of 0 fires whenever the event loop has nothing else to do, so the box is
        // found soon after it shows.
        m_timer.start(0);
    }
    // Ends as 0 or 1, as the timer stops at the first find. Tests compare it to be sure that the
    // check ran at all.
    int seen = 0;
    // True when the delayed Esc had to close the box, which means the check's own key did not.
    bool forced = false;

  private:
    QTimer m_timer;
    std::function<void(QWidget*)> m_check;
};

// The colour most pixels of an area show: a control's background, not its glyphs or frame.
QRgb BackgroundOf(const QImage& image, const QRegion& area) {
    // The mask drops the alpha byte, so 0xFFFFFFFF and 0x00FFFFFF count as the same white; callers
    // mask the colours they compare with in the same way. The area is in image coordinates and
    // must lie inside the image.
    std::map<QRgb, int> counts;
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[image.pixel(x, y) & 0xFFFFFF];
    // The map is ordered by colour and max_element keeps the first maximum, so of two equally
    // frequent colours the numerically smaller one wins.
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // An empty area has no pixels to count and gives 0, the value of black.
    return most == counts.end() ? 0 : most->first;
}

// The inside of an edit, clear of its frame and focus ring.
QRect Inside(const QWidget& edit) {
    // The geometry is in the parent's coordinates, which are also those of an image grabbed from
    // the parent. An edit of 80 by 20 at (10, 10) gives 72 by 12 at (14, 14).
    return edit.geometry().adjusted(4, 4, -4, -4);
}

// Presses OK in each of the toolkit's message boxes once it runs, noting its owner.
class BoxPresser {
  public:
    // Unlike ModalWatcher the timer goes on after a find, so a second box would be pressed and
    // noted too. That lets a caller check the number of boxes as well as their owner.
    BoxPresser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Noted before done(), which ends the box and lets the code that opened it go on.
                owners.push_back(box->parentWidget());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(0);
    }
    // One entry for each box in the order they were closed, null for a box without a parent.
    std::vector<QWidget*> owners;

  private:
    QTimer m_timer;
};

// Reads four bytes, lowest first: 28 00 00 00 in hex gives 40. The last byte is widened to
// unsigned before its shift, as a value of 0x80 or more moved up by 24 bits does not fit a signed
// int.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
}  // namespace

// Used by the tests that need a window; the two Resources tests further down do without the
// fixture.
class PaintTest : public QtDialogTest {};

TEST_F(PaintTest, BackgroundOutsideTheControlsIsWhite) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        // Shown a second time, the window has to paint its background again, so the grab does not
        // rest on the first showing alone.
        window->hide();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QImage image = window->grab().toImage();
        QRegion controls;
        // Direct children have their geometry in the window's coordinates, the same as the grabbed
        // image. Hidden ones are left out of the region, so the places they would cover must be
        // white as well.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                controls += child->geometry();
        int checked = 0;
        // A step of 3 both ways samples about one pixel in nine, enough to find a wrong area
        // without reading the whole image.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (!controls.contains(QPoint(x, y))) {
                    // ASSERT leaves the body at the first wrong pixel; EXPECT could report
                    // thousands.
                    ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
                    ++checked;
                }
        // Keeps the test from passing on an empty image or one covered by controls, where the loop
        // would compare next to nothing.
        EXPECT_GT(checked, 1000);
    });
}

// The program answers no control-colour request: on the white background, the labels and the
// read-only readout show the dialog face, the editable count field the window colour.
TEST_F(PaintTest, LabelsAndReadoutShowTheDialogFaceOnTheWhiteBackground) {
    const QRgb face = QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    const QRgb base = QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    // With a white face, or a face equal to the field colour, the comparisons below would hold
    // whichever colour a control took, so the test stops before it opens the dialog.
    ASSERT_NE(face, 0xFFFFFFu) << "a face that cannot be told from the background";
    ASSERT_NE(face, base);
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        const QImage image = window->grab().toImage();
        QRegion controls;
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            controls += child->geometry();
        const auto labels = window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(labels.size(), 2) << "Name and Count";
        for (const QLabel* label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_EQ(BackgroundOf(image, label->geometry()), face);
            // A ring two pixels wide with every control cut out of it, the label included. For a
            // label of 40 by 12 the grown area is 44 by 16, which leaves at most 224 pixels of
            // pure background.
            const QRegion around = QRegion(label->geometry().adjusted(-2, -2, 2, 2)) - controls;
            EXPECT_EQ(BackgroundOf(image, around), 0xFFFFFFu) << "the background around it";
        }
        // The readout is made read-only after it was created.
        ASSERT_TRUE(platform::testing::IsReadOnly(readout));
        EXPECT_EQ(BackgroundOf(image, Inside(*platform::testing::WidgetOf(readout.m_hWnd))), face);
        ASSERT_FALSE(platform::testing::IsReadOnly(count));
        EXPECT_EQ(BackgroundOf(image, Inside(*platform::testing::WidgetOf(count.m_hWnd))), base);
    });
}

// The low four bits of a system command do not count: 16 to 31 all round down to 16 and open the
// box, while 15 rounds down to 0 and 32 stays 32. The cases stand on both sides of each edge.
TEST_F(PaintTest, SystemCommandsOpenTheAboutBoxByTheirHighBits) {
    struct Case {
        UINT id;
        bool opens;
    };
    const Case cases[] = {{15, false}, {16, true}, {17, true}, {25, true}, {31, true}, {32, false}};
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // A new watcher for each case, so that seen starts at 0 and the timer, stopped by an
            // earlier find, runs again.
            ModalWatcher watcher([](QWidget* about) { QTest::keyClick(about, Qt::Key_Escape); });
            dlg.SendMessage(WM_SYSCOMMAND, c.id, 0);
            // Where no box is expected SendMessage returns at once, before the watcher's timer has
            // fired. This pass gives it the chance to find a box that should not be there.
            QCoreApplication::processEvents();
            EXPECT_EQ(watcher.seen, c.opens ? 1 : 0);
            EXPECT_FALSE(platform::testing::EndRequested(dlg));
        }
    });
}

TEST_F(PaintTest, WindowMenuCarriesTheCopyAndAboutEntriesAndCloseEndsTheProgram) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        // Checked with ASSERT because the lines below index the entries 0 to 2.
        ASSERT_EQ(menu->GetMenuItemCount(), 3);
        EXPECT_TRUE(menu->GetItems()[0].flags & MF_SEPARATOR);
        EXPECT_EQ(menu->GetItems()[1].id, IDM_COPYWINNERS);
        EXPECT_EQ(menu->GetItems()[1].text, u"Copy &winners");
        EXPECT_EQ(menu->GetItems()[2].id, IDM_ABOUTBOX);
        EXPECT_EQ(menu->GetItems()[2].text, u"&About Lumivo...");
        // Comes last, since it asks the dialog to end.
        dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(platform::testing::EndRequested(dlg));
    });
}

TEST_F(PaintTest, AboutBox) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        // Both keys are tried in one run of the main window, so the second pass also shows that
        // the box can be opened again after it was closed.
        for (const auto key : {Qt::Key_Escape, Qt::Key_Return}) {
            bool checked = false;
            ModalWatcher watcher([&](QWidget* about) {
                checked = true;
                QStringList texts;
                // Labels without text, such as one that shows a picture, are skipped; the count
                // further down is of labels with words.
                for (QLabel* label : about->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                EXPECT_TRUE(texts.contains(QStringLiteral("Lumivo, Version 1.0")));
                EXPECT_EQ(texts.size(), 2);
                auto* ok = qobject_cast<QPushButton*>(QApplication::focusWidget());
                // On failure this returns before the key click. The box is then closed by the
                // watcher's delayed Esc, and forced reports it.
                ASSERT_NE(ok, nullptr) << "focus on OK";
                EXPECT_EQ(ok->text(), QStringLiteral("OK"));
                // Centres are compared with a margin of 3 pixels, as rounding and the window
                // frames can shift them slightly.
                EXPECT_NEAR(about->frameGeometry().center().x(),
                            window->frameGeometry().center().x(), 3);
                EXPECT_NEAR(about->frameGeometry().center().y(),
                            window->frameGeometry().center().y(), 3);
                EXPECT_EQ(QApplication::activeModalWidget(), about) << "the main window waits";
                QTest::keyClick(about, key);
            });
            // Returns after the box has ended, so the lines below see the state it left behind.
            dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
            EXPECT_TRUE(checked);
            EXPECT_FALSE(watcher.forced) << "the key ends the box";
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    });
}

TEST_F(PaintTest, HelpBoxClosedInTheAboutBoxLeavesTheMainWindowWaiting) {
    // The program's application object routes the help command.
    CLumivoApp lumivo;
    lumivo.m_pszAppName = CString(u"Lumivo");
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        // The help failure has to appear as a real QMessageBox here, since that is what BoxPresser
        // looks for and what takes part in the toolkit's modality.
        UseSystemPrompts();
        ModalWatcher watcher([&](QWidget* about) {
            // Lives inside the check, so it starts pressing once the About box is already open.
            BoxPresser presser;
            // The key click runs the help command and its message box to the end; the presser's
            // timer fires in that box's nested loop.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            EXPECT_EQ(presser.owners, std::vector<QWidget*>{about}) << "one box, owned by About";
            // Closing the inner box must hand modality back to the About box, not straight to the
            // main window.
            EXPECT_EQ(QApplication::activeModalWidget(), about)
                << "the main window waits for the About box";
            QTest::keyClick(about, Qt::Key_Escape);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_EQ(watcher.seen, 1);
        EXPECT_FALSE(watcher.forced);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    });
}

// Time moves here only by clock.Advance, so each step is one known tick. The stop is clicked
// before the box opens; the first tick inside the box turns it into a row, and the second shows
// the readout still running, because one of the two winners asked for is yet to be drawn.
TEST_F(PaintTest, DrawGoesOnBehindTheAboutBox) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n2,B\n3,C\n4,D\n"), [&] {
        count.SetWindowText(CString(u"2"));
        platform::testing::Click(start);
        clock.Advance(CLumivoDlg::kTickMs);
        platform::testing::Click(stop);
        ModalWatcher watcher([&](QWidget*) {
            clock.Advance(CLumivoDlg::kTickMs);
            EXPECT_EQ(winners.GetItemCount(), 1)
                << "the pending stop is finalised while the box is open";
            clock.Advance(CLumivoDlg::kTickMs);
            EXPECT_NE(Readout(), "") << "and the readout spins on";
            EXPECT_TRUE(dlg.IsDrawing());
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_EQ(watcher.seen, 1);
    });
}

TEST_F(PaintTest, DragIconIsTheWindowIcon) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        const HICON icon = LoadIcon(IDR_MAINFRAME);
        ASSERT_NE(icon, nullptr);
        // Compares handles, not pictures, so it relies on LoadIcon giving the same handle each
        // time it loads this resource.
        EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_QUERYDRAGICON)), icon);
        EXPECT_EQ(platform::testing::WindowIcon(dlg, true), icon);
        EXPECT_EQ(platform::testing::WindowIcon(dlg, false), icon);
        EXPECT_FALSE(window->windowIcon().isNull());
    });
}

// Builds the expected resource field by field. It starts at the bitmap header, without the file
// header a .bmp file has in front: 40 bytes of header, 16 colours of 4 bytes and one row of 4
// bytes make 108.
TEST(Resources, BackgroundBitmapByteForByte) {
    std::vector<unsigned char> expected;
    // Lowest byte first, as bitmap headers store numbers: 40 becomes 28 00 00 00 in hex.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            expected.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put32(40);                                      // header size
    put32(1);                                       // width
    put32(1);                                       // height, bottom-up
    expected.insert(expected.end(), {1, 0, 4, 0});  // planes, bits per pixel
    put32(0);                                       // no compression
    put32(4);                                       // image size
    // The two zeros are the horizontal and vertical resolution, left unstated; the two 16s after
    // them are the colours used and the colours that matter.
    put32(0);
    put32(0);
    put32(16);
    put32(16);
    const unsigned rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // The table above is in red, green, blue order, but a bitmap palette stores blue first and a
    // zero last: {128, 0, 0} is written as 0, 0, 128, 0.
    for (const auto& c : rgb)
        expected.insert(expected.end(),
                        {static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[1]),
                         static_cast<unsigned char>(c[0]), 0});
    // With 4 bits per pixel the leftmost pixel is the high half of the byte: F is index 15, the
    // white at the end of the palette. Rows are padded to a multiple of 4 bytes.
    expected.insert(expected.end(), {0xF0, 0, 0, 0});
    ASSERT_EQ(kBitmapBackgroundSize, 108u);
    EXPECT_EQ(
        std::vector<unsigned char>(kBitmapBackground, kBitmapBackground + kBitmapBackgroundSize),
        expected);

    ui::RegisterResources();
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_BACKGROUND));
    BITMAP description;
    // GetObject returns the number of bytes it stored, so 0 means that the description was not
    // filled in.
    ASSERT_NE(bitmap.GetObject(sizeof description, &description), 0);
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmHeight, 1);
}

TEST(Resources, IconGroupImages) {
    struct Image {
        int size;
        int bits;
    };
    // In the order of the file's directory: the 4-bit images, the 8-bit ones, then the 32-bit ones
    // led by the largest.
    const Image expected[] = {{48, 4}, {32, 4},   {24, 4},  {16, 4},  {48, 8},  {32, 8}, {24, 8},
                              {16, 8}, {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
    const unsigned char* ico = kIconMainframe;
    ASSERT_GE(kIconMainframeSize, 6u);
    EXPECT_EQ(ico[2] | ico[3] << 8, 1) << "an icon file";
    ASSERT_EQ(ico[4] | ico[5] << 8, 13);
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i + 1);
        // The directory follows a 6-byte header with 16 bytes per entry, so the entry for i = 2
        // starts at byte 38.
        const unsigned char* entry = ico + 6 + 16 * i;
        // Width and height have one byte each, in which 256 does not fit; the format writes it as
        // 0.
        const int width = entry[0] == 0 ? 256 : entry[0];
        const int height = entry[1] == 0 ? 256 : entry[1];
        EXPECT_EQ(width, expected[i].size);
        EXPECT_EQ(height, expected[i].size);
        EXPECT_EQ(entry[6] | entry[7] << 8, expected[i].bits);
        const std::uint32_t bytes = Le32(entry + 8);
        const std::uint32_t offset = Le32(entry + 12);
        // Checked before the image is read, so that a wrong directory entry ends the test and not
        // a read past the array.
        ASSERT_LE(offset + bytes, kIconMainframeSize);
        const unsigned char* image = ico + offset;
        const bool png = image[0] == 0x89 && image[1] == 'P' && image[2] == 'N' && image[3] == 'G';
        EXPECT_EQ(png, expected[i].size == 256) << "only the largest image is PNG";
        if (!png) {
            // A bitmap image starts with its own header, whose bit count at bytes 14 and 15 has to
            // agree with the directory. A PNG has no such header, hence the condition.
            EXPECT_EQ(image[14] | image[15] << 8, expected[i].bits) << "the image's own header";
        }
    }
    ui::RegisterResources();
    EXPECT_NE(LoadIcon(IDR_MAINFRAME), nullptr);
}

TEST_F(PaintTest, MinimisedWindowDrawsTheIconCentred) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        window->showMinimized();
        ASSERT_TRUE(dlg.IsIconic());
        // The window's own painting, without the controls over it.
        QImage image(window->size(), QImage::Format_RGB32);
        // Neither the background nor the icon's surroundings should be black, so a pixel that was
        // not painted at all shows up below.
        image.fill(Qt::black);
        window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const int cx = GetSystemMetrics(SM_CXICON);
        const int cy = GetSystemMetrics(SM_CYICON);
        // Rounding toward zero, as 32-bit integer division does.
        const int x = (image.width() - cx + 1) / 2;
        // An image 200 high with an icon of 32 gives (200 - 32 + 1) / 2 = 84, and one of 201 gives
        // 85.
        const int y = (image.height() - cy + 1) / 2;
        const HICON icon = LoadIcon(IDR_MAINFRAME);
        const QImage expected = platform::testing::StandardIconImage(icon);
        ASSERT_EQ(expected.width(), cx);
        // Every opaque, coloured pixel of the icon lands where the formula puts it (white
        // would not tell the icon from the background).
        int compared = 0;
        for (int iy = 0; iy < cy; ++iy)
            for (int ix = 0; ix < cx; ++ix) {
                const QRgb p = expected.pixel(ix, iy);
                // Half-transparent pixels blend with what lies beneath and cannot be compared
                // exactly.
                if (qAlpha(p) != 255 || (p & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                ++compared;
                ASSERT_EQ(image.pixel(x + ix, y + iy) & 0xFFFFFF, p & 0xFFFFFF) << ix << "," << iy;
            }
        // Guards against an icon that is almost wholly skipped: for 32 by 32, more than 256 pixels
        // must have been compared.
        EXPECT_GT(compared, cx * cy / 4);
        EXPECT_EQ(image.pixel(x - 2, y + cy / 2) & 0xFFFFFF, 0xFFFFFFu)
            << "nothing drawn beside it";
        window->showNormal();
    });
}

// A template of the platform's own: edits in each state, for the colour each state shows.
namespace {
constexpr UINT kEditStatesTemplateId = 0x7C01;
constexpr DWORD kEdit = 0x50810080;  // child, visible, border, tab stop, auto-scroll
// The cases below find these edits by their ids. 102 and 103 start out in the opposite state to
// the one they are checked in and are changed while the dialog runs.
constexpr DialogControlTemplate kEditStatesControls[] = {
    {u"EDIT", 100, u"", 10, 10, 80, 14, kEdit, 0},
    {u"EDIT", 101, u"", 10, 30, 80, 14, kEdit | ES_READONLY, 0},
    {u"EDIT", 102, u"", 10, 50, 80, 14, kEdit, 0},
    {u"EDIT", 103, u"", 10, 70, 80, 14, kEdit | ES_READONLY, 0},
    {u"EDIT", 104, u"", 10, 90, 80, 14, kEdit | WS_DISABLED, 0},
    {u"BUTTON", 1, u"OK", 10, 110, 50, 14, 0x50010001, 0},
};
constexpr DialogTemplate kEditStatesTemplate{
    0, 0, 120, 130, 0x90C800C8, 0, u"Edits", u"MS Shell Dlg", 8, 0, false, 1, kEditStatesControls};

// A palette whose face (Window), button, field (Base) and disabled colours all differ, so
// that a colour shows which of them an edit took.
QPalette DistinctPalette(int shade) {
    // The shade is one channel of each colour set here, so another shade changes them all and a
    // colour kept from the old palette is noticed. With 160 the face is (200, 216, 160) and the
    // field (255, 255, 160).
    QPalette palette = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(200, 216, shade));
        palette.setColor(group, QPalette::Button, QColor(224, shade, 192));
        palette.setColor(group, QPalette::Base, QColor(255, 255, shade));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(shade, 200, 200));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(shade, 180, 220));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(shade, 250, 250));
    return palette;
}
}  // namespace

// An edit that is read-only or disabled shows the dialog face, whether it was made so by its
// template or afterwards, and follows a new palette; an editable one keeps the window colour.
TEST_F(PaintTest, EditsShowTheFaceWhileReadOnlyOrDisabled) {
    struct Case {
        const char* name;
        int id;
        // Passed to ModifyStyle once the dialog runs; 0 and 0 leave the edit as its template made
        // it.
        DWORD remove, add;
        QPalette::ColorGroup group;
        QPalette::ColorRole shows;
    };
    const Case cases[] = {
        {"editable", 100, 0, 0, QPalette::Active, QPalette::Base},
        {"read-only from its template", 101, 0, 0, QPalette::Active, QPalette::Window},
        {"made read-only", 102, 0, ES_READONLY, QPalette::Active, QPalette::Window},
        {"made editable", 103, ES_READONLY, 0, QPalette::Active, QPalette::Base},
        {"disabled", 104, 0, 0, QPalette::Disabled, QPalette::Window},
    };
    const QPalette saved = QApplication::palette();
    // Set before the dialog is created, so the first round sees colours taken at creation and the
    // round with 96 sees them follow a change.
    QApplication::setPalette(DistinctPalette(160));
    platform::RegisterDialogTemplate(kEditStatesTemplateId, &kEditStatesTemplate);
    CDialog dlg(kEditStatesTemplateId);
    bool ran = false;
    platform::testing::InsideModalLoop kick([&] {
        ran = true;
        EXPECT_TRUE(platform::testing::WaitForActive(dlg));
        for (const Case& c : cases)
            dlg.GetDlgItem(c.id)->ModifyStyle(c.remove, c.add);
        for (const int shade : {160, 96}) {
            SCOPED_TRACE(shade);
            const QPalette palette = DistinctPalette(shade);
            QApplication::setPalette(palette);
            // Lets the widgets handle the palette change before their picture is taken.
            QCoreApplication::processEvents();
            const QImage image = platform::testing::WidgetOf(dlg.m_hWnd)->grab().toImage();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const QWidget& edit = *platform::testing::WidgetOf(dlg.GetDlgItem(c.id)->m_hWnd);
                EXPECT_EQ(BackgroundOf(image, Inside(edit)),
                          palette.color(c.group, c.shows).rgb() & 0xFFFFFF);
            }
        }
        // DoModal below returns because of this call; without it the loop would go on running.
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The palette belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setPalette(saved);
    EXPECT_TRUE(ran);
}
