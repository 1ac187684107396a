#pragma once
// What the Win32 tests listen to inside the process: the WinEvents raised, and the
// accessible objects of windows as assistive technology reads them.
#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace testing_a11y {

struct HeardEvent {
    DWORD event;
    HWND window;
    LONG object;
};
inline std::vector<HeardEvent> g_heard;

inline void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD,
                           DWORD) {
    g_heard.push_back({event, window, object});
}

// Every WinEvent the process raises while it lives; WINEVENT_SKIPOWNPROCESS would hear
// nothing under Wine.
class EventRecorder {
  public:
    EventRecorder()
        : m_hook(::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &Heard, ::GetCurrentProcessId(),
                                   0, WINEVENT_OUTOFCONTEXT)) {
        g_heard.clear();
    }
    ~EventRecorder() { ::UnhookWinEvent(m_hook); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
    bool Hooked() const { return m_hook != nullptr; }

  private:
    HWINEVENTHOOK m_hook;
};

// The events heard for the window, of one kind or (0) of any.
inline int Count(HWND window, DWORD event = 0) {
    int count = 0;
    for (const HeardEvent& e : g_heard)
        if (e.window == window && (event == 0 || e.event == event))
            ++count;
    return count;
}

inline VARIANT Self() {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// The window's object's name, or its value with value set; "<no object>" without one.
inline std::wstring AccessibleText(HWND window, bool value = false) {
    IAccessible* object = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                            __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&object))))
        return L"<no object>";
    BSTR text = nullptr;
    if (value)
        object->get_accValue(Self(), &text);
    else
        object->get_accName(Self(), &text);
    std::wstring taken = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    object->Release();
    return taken;
}
inline std::wstring NameOf(HWND window) {
    return AccessibleText(window);
}

}  // namespace testing_a11y
