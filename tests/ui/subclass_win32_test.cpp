// The procedures the Win32 backend puts in front of a window's own: they leave no window
// property behind (a property is looked up on every message, under Wine by a call to the
// window server), and a chain of them stays whole however they are taken out again.
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/ui/win32/subclass.h"

using namespace testing_ui;
using platform::win32::AddSubclass;
using platform::win32::RemoveSubclass;

namespace {
// The names of the window's properties (an atom as "#n").
std::set<std::wstring> PropertyNames(HWND window) {
    std::set<std::wstring> names;
    ::EnumPropsExW(
        window,
        [](HWND, LPWSTR name, HANDLE, ULONG_PTR out) -> BOOL {
            auto& found = *reinterpret_cast<std::set<std::wstring>*>(out);
            if (IS_INTRESOURCE(name))
                found.insert(L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)));
            else
                found.insert(name);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&names));
    return names;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// The properties a window of the same class and style has when the layer never saw it.
std::set<std::wstring> UntouchedPropertyNames(HWND like) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(like, GWL_STYLE));
    const HWND fresh = ::CreateWindowExW(0, ClassOf(like).c_str(), L"", style & ~WS_VISIBLE, 0, 0,
                                         50, 20, ::GetParent(like), nullptr, nullptr, nullptr);
    std::set<std::wstring> names = PropertyNames(fresh);
    ::DestroyWindow(fresh);
    return names;
}

// Messages as each procedure of a test chain saw them, in order.
std::vector<std::string> g_seen;

template <char Name>
LRESULT Noting(WNDPROC next, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP)
        g_seen.push_back(std::string(1, Name));
    return ::CallWindowProcW(next, hWnd, message, wParam, lParam);
}

std::vector<std::string> SeenBy(HWND window) {
    g_seen.clear();
    ::SendMessageW(window, WM_APP, 0, 0);
    return g_seen;
}
}  // namespace

class SubclassTest : public DialogTest {};

// The readout (quiet, and answering for its value), the winners list (named) and the three
// buttons (described) each have a procedure of the layer's in front of their own.
TEST_F(SubclassTest, TheControlsTheLayerTakesMessagesOfCarryNoPropertyForIt) {
    CLumivoDlg dlg;
    Run(dlg, dir.Write("r.csv", "h\n1,A\n"), [&] {
        const struct {
            const char* name;
            HWND window;
        } controls[] = {{"readout", readout.m_hWnd},
                        {"winners", winners.m_hWnd},
                        {"start", start.m_hWnd},
                        {"stop", stop.m_hWnd},
                        {"close", close.m_hWnd}};
        for (const auto& c : controls) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.window, nullptr);
            EXPECT_EQ(PropertyNames(c.window), UntouchedPropertyNames(c.window));
        }
    });
}

TEST_F(SubclassTest, AChainStaysWholeWhateverOrderItsProceduresLeaveIn) {
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                          nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const std::set<std::wstring> before = PropertyNames(window);
    ASSERT_TRUE(AddSubclass<&Noting<'a'>>(window));
    ASSERT_TRUE(AddSubclass<&Noting<'b'>>(window));
    EXPECT_FALSE(AddSubclass<&Noting<'a'>>(window)) << "already in front";
    EXPECT_EQ(SeenBy(window), (std::vector<std::string>{"b", "a"}));
    // The first one leaves while the second is in front of it: the second still hands on.
    RemoveSubclass<&Noting<'a'>>(window);
    EXPECT_EQ(SeenBy(window), std::vector<std::string>{"b"});
    // Back again, in the place it kept.
    EXPECT_TRUE(AddSubclass<&Noting<'a'>>(window));
    EXPECT_EQ(SeenBy(window), (std::vector<std::string>{"b", "a"}));
    RemoveSubclass<&Noting<'a'>>(window);
    RemoveSubclass<&Noting<'b'>>(window);
    EXPECT_EQ(SeenBy(window), std::vector<std::string>{});
    EXPECT_EQ(PropertyNames(window), before);
    ::DestroyWindow(window);
}
