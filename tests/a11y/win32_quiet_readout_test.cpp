// The readout on Win32 while a draw spins, inside the process: the system's edit would raise
// a value change for every text it is sent, so the readout is sent none and raises nothing,
// yet anyone who asks reads the record on show and sees it drawn as the edit draws it.
#include <gtest/gtest.h>

// The layer's headers bring the system's, Unicode names and all.
#include "harness.h"

#include "win32_events.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/testing/driver.h"

using namespace testing_a11y;
using namespace testing_ui;

namespace {
// Messages that change an edit's text, sent to any window with the readout's id (the
// readout may be made again), as the thread's sent-message hook sees them.
int g_textMessages = 0;

LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if ((message->message == WM_SETTEXT || message->message == EM_REPLACESEL) &&
            ::GetDlgCtrlID(message->hwnd) == IDC_READOUT)
            ++g_textMessages;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class TextMessageCounter {
  public:
    TextMessageCounter()
        : m_hook(::SetWindowsHookExW(WH_CALLWNDPROC, &Sent, nullptr, ::GetCurrentThreadId())) {
        g_textMessages = 0;
    }
    ~TextMessageCounter() { ::UnhookWindowsHookEx(m_hook); }
    TextMessageCounter(const TextMessageCounter&) = delete;
    TextMessageCounter& operator=(const TextMessageCounter&) = delete;
    bool Hooked() const { return m_hook != nullptr; }
    int Count() const { return g_textMessages; }

  private:
    HHOOK m_hook;
};

std::string Utf8(const std::wstring& text) {
    return CString(std::u16string(text.begin(), text.end())).ToUtf8();
}

// The text as another program asks for it: its length, then the text.
std::string AskedText(HWND window) {
    const auto length = static_cast<std::size_t>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto got = static_cast<std::size_t>(
        ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(got, length));
    return Utf8(text);
}

// The edit's line as screen readers read it: its length, then the line.
std::string LineText(HWND edit) {
    const auto length = static_cast<std::size_t>(::SendMessageW(edit, EM_LINELENGTH, 0, 0));
    std::wstring line(std::max<std::size_t>(length, 1), L'\0');
    line[0] = static_cast<wchar_t>(line.size());
    const auto got = static_cast<std::size_t>(
        ::SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line.data())));
    line.resize(std::min(got, length));
    return Utf8(line);
}

// A window's client area, one 0x00RRGGBB value a pixel, row by row.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Draws into a bitmap the size of the window's client area with draw(window's DC, memory
// DC), and reads the bitmap back.
template <typename Draw>
Capture Captured(HWND window, Draw draw) {
    RECT client{};
    ::GetClientRect(window, &client);
    Capture capture{client.right, client.bottom, {}};
    const HDC screen = ::GetDC(window);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, capture.width, capture.height);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    draw(screen, memory);
    ::SelectObject(memory, old);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = capture.width;
    format.bmiHeader.biHeight = -capture.height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    capture.pixels.resize(static_cast<std::size_t>(capture.width) * capture.height);
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(capture.height), capture.pixels.data(),
                &format, DIB_RGB_COLORS);
    for (std::uint32_t& pixel : capture.pixels)
        pixel &= 0xFFFFFF;
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, screen);
    return capture;
}

// What the window painted on screen, from its own WM_PAINT.
Capture Painted(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return Captured(window, [&](HDC screen, HDC memory) {
        RECT client{};
        ::GetClientRect(window, &client);
        ::BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    });
}

// What the window prints into a context it is given (WM_PRINTCLIENT).
Capture Printed(HWND window) {
    return Captured(window, [&](HDC, HDC memory) { ::PrintWindow(window, memory, PW_CLIENTONLY); });
}

// The colour most pixels show, and the box holding every pixel of another colour.
struct Look {
    std::uint32_t background = 0;
    RECT ink{};
    bool operator==(const Look& other) const {
        return background == other.background &&
               std::tie(ink.left, ink.top, ink.right, ink.bottom) ==
                   std::tie(other.ink.left, other.ink.top, other.ink.right, other.ink.bottom);
    }
};

Look LookOf(const Capture& capture) {
    std::map<std::uint32_t, int> counts;
    for (const std::uint32_t pixel : capture.pixels)
        ++counts[pixel];
    Look look;
    look.background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    look.ink = {capture.width, capture.height, 0, 0};
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            if (capture.pixels[static_cast<std::size_t>(y) * capture.width + x] !=
                look.background) {
                look.ink.left = std::min<LONG>(look.ink.left, x);
                look.ink.top = std::min<LONG>(look.ink.top, y);
                look.ink.right = std::max<LONG>(look.ink.right, x + 1);
                look.ink.bottom = std::max<LONG>(look.ink.bottom, y + 1);
            }
    return look;
}

void PrintTo(const Look& look, std::ostream* out) {
    *out << "background " << std::hex << look.background << std::dec << ", ink " << look.ink.left
         << "," << look.ink.top << " to " << look.ink.right << "," << look.ink.bottom;
}

bool HasInk(const Look& look) {
    return look.ink.right > look.ink.left && look.ink.bottom > look.ink.top;
}

POINT CaretAt() {
    POINT at{-1, -1};
    ::GetCaretPos(&at);
    return at;
}

std::string Roster(int records) {
    std::string roster = "No,Name,Chn Name,Tel,Flag,Club\n";
    for (int i = 0; i < records; ++i)
        roster += std::to_string(100 + i) + ",Person " + std::to_string(i) + ",,,,\n";
    return roster;
}
// What the readout shows for each record of Roster(records).
std::set<std::string> ReadoutTexts(int records) {
    std::set<std::string> texts;
    for (int i = 0; i < records; ++i)
        texts.insert(std::to_string(100 + i) + " Person " + std::to_string(i));
    return texts;
}
}  // namespace

class Win32QuietReadoutTest : public DialogTest {
  protected:
    // Spins the readout for ticks ticks; each text on show must be one of texts and be read
    // back by whoever asks. Returns the texts seen.
    std::set<std::string> SpinAndRead(int ticks, const std::set<std::string>& texts) {
        std::set<std::string> seen;
        for (int tick = 1; tick <= ticks; ++tick) {
            clock.Advance(CLumivoDlg::kTickMs);
            const std::string shown = Readout();
            EXPECT_TRUE(texts.count(shown)) << "tick " << tick << ": \"" << shown << "\"";
            ExpectReadAs(shown);
            seen.insert(shown);
        }
        return seen;
    }
    void ExpectReadAs(const std::string& shown) const {
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(AskedText(readout.m_hWnd), shown);
        EXPECT_EQ(LineText(readout.m_hWnd), shown);
    }
    // The one winner's row, and the readout read as the winner, its value too.
    void ExpectWinnerRead() const {
        ASSERT_EQ(winners.GetItemCount(), 1);
        const std::string winner = Cell(0, 0) + " " + Cell(0, 1);
        EXPECT_EQ(Readout(), winner);
        ExpectReadAs(winner);
        EXPECT_EQ(Utf8(AccessibleText(readout.m_hWnd, true)), winner) << "its value, when asked";
    }

    // The readout drawn and its caret placed, for the layer's kept text and for the edit's.
    struct Drawn {
        Look other;     // the layer's, another text
        Look kept;      // the layer's, painted
        Look printed;   // the layer's, printed
        Look bySystem;  // the edit's own
        POINT keptCaret;
        POINT caret;
    };
    Drawn DrawnAs(DWORD alignment, const CString& text) {
        Drawn drawn{};
        readout.ModifyStyle(ES_CENTER, alignment);
        readout.SetTextChangesAnnounced(false);
        winners.SetFocus();  // no caret blinking in the readout
        platform::testing::ProcessEvents();
        readout.SetWindowText(CString(u"0 Zed"));
        drawn.other = LookOf(Painted(readout.m_hWnd));
        readout.SetWindowText(text);
        drawn.kept = LookOf(Painted(readout.m_hWnd));
        drawn.printed = LookOf(Printed(readout.m_hWnd));
        readout.SetFocus();
        drawn.keptCaret = CaretAt();
        // The edit takes the text, and its caret goes before it.
        readout.SetTextChangesAnnounced(true);
        drawn.caret = CaretAt();
        winners.SetFocus();
        platform::testing::ProcessEvents();
        drawn.bySystem = LookOf(Painted(readout.m_hWnd));
        return drawn;
    }
    static void ExpectAlike(const Drawn& drawn) {
        EXPECT_TRUE(HasInk(drawn.bySystem));
        EXPECT_EQ(drawn.kept, drawn.bySystem) << "painted by the layer and by the edit";
        EXPECT_EQ(drawn.printed, drawn.bySystem) << "printed by the layer, painted by the edit";
        EXPECT_FALSE(drawn.other == drawn.kept) << "another text looks otherwise";
        EXPECT_EQ(std::pair(drawn.keptCaret.x, drawn.keptCaret.y),
                  std::pair(drawn.caret.x, drawn.caret.y))
            << "the caret";
    }
};

TEST_F(Win32QuietReadoutTest, TheSpinSendsTheReadoutNothingAndItIsReadEveryTick) {
    constexpr int kRecords = 20;
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(kRecords)), [&] {
        count.SetWindowText(CString(u"1"));
        EventRecorder events;
        TextMessageCounter sent;
        ASSERT_TRUE(events.Hooked() && sent.Hooked());
        platform::testing::Click(start);
        EXPECT_GT(SpinAndRead(30, ReadoutTexts(kRecords)).size(), 1u) << "the readout spun";
        platform::testing::Click(stop);
        clock.Advance(CLumivoDlg::kTickMs);
        ExpectWinnerRead();
        platform::testing::ProcessEvents();
        EXPECT_EQ(std::pair(sent.Count(), Count(readout.m_hWnd)), std::pair(0, 0))
            << "texts sent to the readout, and its WinEvents, during a draw of 31 ticks";
        EXPECT_EQ(NameOf(readout.m_hWnd), L"Name：") << "still named by its label";
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(Win32QuietReadoutTest, AnnouncedAgainTheEditTakesTheTextOnceAndEveryTextAfter) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", Roster(20)), [&] {
        count.SetWindowText(CString(u"1"));
        TextMessageCounter sent;
        ASSERT_TRUE(sent.Hooked());
        std::vector<int> sentSoFar;
        platform::testing::Click(start);
        clock.Advance(3 * CLumivoDlg::kTickMs);
        const std::string shown = Readout();
        sentSoFar.push_back(sent.Count());
        readout.SetTextChangesAnnounced(true);
        sentSoFar.push_back(sent.Count());
        EXPECT_EQ(AskedText(readout.m_hWnd), shown) << "the edit's own text";
        clock.Advance(5 * CLumivoDlg::kTickMs);
        sentSoFar.push_back(sent.Count());
        // Quiet again, also after the edit was made again for a new alignment.
        readout.SetTextChangesAnnounced(false);
        readout.ModifyStyle(ES_CENTER, ES_RIGHT);
        clock.Advance(5 * CLumivoDlg::kTickMs);
        sentSoFar.push_back(sent.Count());

        EXPECT_EQ(sentSoFar, (std::vector<int>{0, 1, 6, 6}))
            << "none while quiet, the text on show once, then one a tick, then none";
        ExpectReadAs(Readout());
    });
    EXPECT_TRUE(m_bodyRan);
}

TEST_F(Win32QuietReadoutTest, TheKeptTextLooksAsTheEditDrawsIt) {
    struct Case {
        const char* name;
        DWORD alignment;  // replaces the readout's centring
        const char16_t* text;
    };
    const Case cases[] = {
        {"centred, as the dialog has it", ES_CENTER, u"12 Bob"},
        {"right-aligned", ES_RIGHT, u"345 Amelia"},
        {"left-aligned", ES_LEFT, u"6 Li"},
        {"Chinese", ES_CENTER, u"56 曹勇"},
        {"wider than the readout", ES_CENTER, u"7890 Bartholomew Featherstonehaugh-Worthington"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLumivoDlg dlg;
        Drawn drawn{};
        Run(dlg, dir.Write("r.csv", Roster(3)),
            [&] { drawn = DrawnAs(c.alignment, CString(c.text)); });
        ASSERT_TRUE(m_bodyRan);
        ExpectAlike(drawn);
    }
}
