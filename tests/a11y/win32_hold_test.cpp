// The draw's hold on Win32, on the system's clock: while it lasts, what other threads and
// programs send is answered, and so are their calls into the thread's accessible objects;
// input, painting, timers and other posted messages wait until it ends.
#include <gtest/gtest.h>

// The layer's headers bring the system's, Unicode names and all.
#include "platform/ui/wnd.h"

#include <oleacc.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/testing/driver.h"

namespace {
std::atomic<bool> g_holding{false};
struct Seen {
    UINT message;
    bool duringHold;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK Note(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_APP:
        case WM_APP + 1:
        case WM_KEYDOWN:
        case WM_PAINT:
        case WM_TIMER:
            g_seen.push_back({message, g_holding.load()});
            break;
        default:
            break;
    }
    if (message == WM_TIMER)
        ::KillTimer(hWnd, wParam);
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        ::BeginPaint(hWnd, &paint);
        ::EndPaint(hWnd, &paint);
        return 0;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

class Win32HoldTest : public ::testing::Test {
  protected:
    Win32HoldTest() {
        static const ATOM registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &Note;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"HoldTestWindow";
            return ::RegisterClassW(&windowClass);
        }();
        EXPECT_NE(registered, 0);
        m_window = ::CreateWindowExW(0, L"HoldTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::UpdateWindow(m_window);
        platform::testing::ProcessEvents();
        g_seen.clear();
    }
    ~Win32HoldTest() override { ::DestroyWindow(m_window); }

    // Holds, as the draw does, for ms on the system's clock.
    static void Hold(std::uint32_t ms) {
        g_holding = true;
        Sleep(ms);
        g_holding = false;
    }
    // Handles events until done is true, or a few seconds have gone by.
    static void ProcessUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            platform::testing::ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::vector<bool> SeenDuringHold(UINT message) const {
        std::vector<bool> seen;
        for (const Seen& s : g_seen)
            if (s.message == message)
                seen.push_back(s.duringHold);
        return seen;
    }

    HWND m_window = nullptr;
};
}  // namespace

TEST_F(Win32HoldTest, AnswersSentMessagesAndLeavesEverythingElseForAfter) {
    std::atomic<bool> answered{false};
    // Sent once the hold has begun, as a screen reader's question comes.
    std::thread sender([&] {
        while (!g_holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(m_window, WM_APP, 0, 0, SMTO_NORMAL, 20000, &result);
        answered = true;
    });
    ::PostMessageW(m_window, WM_APP + 1, 0, 0);
    ::PostMessageW(m_window, WM_KEYDOWN, VK_SPACE, 1);
    ::InvalidateRect(m_window, nullptr, TRUE);
    ::SetTimer(m_window, 1, 1, nullptr);

    Hold(1000);
    ProcessUntil([&] { return answered && !SeenDuringHold(WM_TIMER).empty(); });
    sender.join();

    EXPECT_EQ(SeenDuringHold(WM_APP), std::vector<bool>{true}) << "the sent message";
    EXPECT_EQ(SeenDuringHold(WM_APP + 1), std::vector<bool>{false}) << "a posted message";
    EXPECT_EQ(SeenDuringHold(WM_KEYDOWN), std::vector<bool>{false}) << "a key";
    EXPECT_EQ(SeenDuringHold(WM_PAINT), std::vector<bool>{false}) << "painting";
    EXPECT_EQ(SeenDuringHold(WM_TIMER), std::vector<bool>{false}) << "a timer";
}

TEST_F(Win32HoldTest, AScreenReaderReadsTheAnnouncedNameDuringTheHold) {
    CWnd window;
    window.Attach(m_window);
    window.SetAccessibleName(CString(u"Winner 1 of 1: 7 Ann."));
    std::atomic<bool> readDuringHold{false};
    std::atomic<bool> finished{false};
    std::wstring name;
    // Another apartment, as another program is, asks once the hold has begun, as a reader
    // asks on hearing the announcement: for the object by a sent message, then for its
    // name through COM.
    std::thread reader([&] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        while (!g_holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        IAccessible* object = nullptr;
        ::AccessibleObjectFromWindow(m_window, static_cast<DWORD>(OBJID_CLIENT),
                                     __uuidof(IAccessible), reinterpret_cast<void**>(&object));
        VARIANT self;
        ::VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        if (object != nullptr && SUCCEEDED(object->get_accName(self, &text)) && text) {
            name.assign(text, ::SysStringLen(text));
            readDuringHold = g_holding.load();
        }
        ::SysFreeString(text);
        if (object != nullptr)
            object->Release();
        ::CoUninitialize();
        finished = true;
    });
    Hold(2000);
    ProcessUntil([&] { return finished.load(); });
    reader.join();
    window.Detach();

    EXPECT_EQ(name, L"Winner 1 of 1: 7 Ann.");
    EXPECT_TRUE(readDuringHold) << "the reader waited for the hold to end";
}
