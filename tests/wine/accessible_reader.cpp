// Reads Lumivo's main window from another process as a screen reader does, through MSAA:
// each control's accessible object, and the announcements as their events come.
//
// accessible_reader.exe controls: one line for each control, in UTF-8:
//   "control=ID|role=NUMBER:ROLE TEXT|name=NAME|description=DESCRIPTION|value=VALUE"
// accessible_reader.exe listen N SECONDS: listens to Lumivo's live-region events, prints
// "listening" once it does, then "announcement=NAME" for each, with the name its object
// gives when asked; ends after N of them (exit 0) or SECONDS (exit 1).
// accessible_reader.exe automation: the announcement's properties through UI Automation,
// "name=NAME", "type=CONTROL TYPE" and "live=LIVE SETTING" (numbers as UI Automation has them).
#include <windows.h>

#include <initguid.h>

#include <oleacc.h>

#include <string>

#include "print_line.h"

namespace {
// Takes over the string: it is copied, then freed, so the caller must not touch it afterwards. The
// length comes from the BSTR itself, and a null one gives an empty text.
std::wstring Taken(BSTR text) {
    std::wstring taken = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return taken;
}

// The child id that asks an accessible object about itself rather than about one of its elements.
VARIANT Self() {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// A role may come back as something other than a number; that, like a failed call, gives "?". A
// push button, role 43, gives "43:" and then the role's text in the system's language.
std::wstring RoleText(IAccessible& object, VARIANT child) {
    VARIANT role;
    ::VariantInit(&role);
    if (FAILED(object.get_accRole(child, &role)) || role.vt != VT_I4)
        return L"?";
    wchar_t text[128] = {};
    ::GetRoleTextW(static_cast<DWORD>(role.lVal), text, 128);
    return std::to_wstring(role.lVal) + L":" + text;
}

// The results of the three calls are not checked: each pointer starts as null, so a property the
// object does not supply prints as an empty field. Each string goes through Taken exactly once,
// which frees it.
std::wstring Describe(IAccessible& object, VARIANT child) {
    BSTR name = nullptr;
    BSTR description = nullptr;
    BSTR value = nullptr;
    object.get_accName(child, &name);
    object.get_accDescription(child, &description);
    object.get_accValue(child, &value);
    return L"role=" + RoleText(object, child) + L"|name=" + Taken(name) + L"|description=" +
           Taken(description) + L"|value=" + Taken(value);
}

// An unreadable control still gets its line and the loop goes on, but the exit code is 0 only when
// all the controls were read.
int PrintControls(HWND main) {
    constexpr int kControls[] = {1000, 1009, 1010, 1, 3, 2};  // in tab order
    int read = 0;
    for (const int id : kControls) {
        IAccessible* object = nullptr;
        const HWND control = ::GetDlgItem(main, id);
        if (control == nullptr || FAILED(::AccessibleObjectFromWindow(
                                      control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                      reinterpret_cast<void**>(&object)))) {
            Print(L"control=" + std::to_wstring(id) + L"|unreadable");
            continue;
        }
        Print(L"control=" + std::to_wstring(id) + L"|" + Describe(*object, Self()));
        // Describe only borrows the object; the reference obtained for this control is given back
        // here.
        object->Release();
        ++read;
    }
    return read == static_cast<int>(std::size(kControls)) ? 0 : 1;
}

// UI Automation's functions, from the system's library: no import library here declares
// them.
struct HUiaNode_;
using Node = HUiaNode_*;
using NodeFromHandle = HRESULT(WINAPI*)(HWND, Node*);
using GetPropertyValue = HRESULT(WINAPI*)(Node, int, VARIANT*);
using NodeRelease = BOOL(WINAPI*)(Node);

// A missing export stays null through the casts, so callers must test the result. Nothing checks
// that F matches the function's real signature and calling convention.
template <typename F>
F Function(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Strings and 32-bit integers print as they are; any other type prints its number, so a VT_BOOL
// gives "<type 11>". The text is copied before VariantClear, which frees the string the variant
// holds.
std::wstring PropertyText(GetPropertyValue get, Node node, int id) {
    VARIANT value;
    ::VariantInit(&value);
    if (FAILED(get(node, id, &value)))
        return L"?";
    std::wstring text = value.vt == VT_BSTR
                            ? std::wstring(value.bstrVal, ::SysStringLen(value.bstrVal))
                        : value.vt == VT_I4 ? std::to_wstring(value.lVal)
                                            : L"<type " + std::to_wstring(value.vt) + L">";
    ::VariantClear(&value);
    return text;
}

int PrintAutomation(HWND main) {
    const HWND announcement = ::FindWindowExW(main, nullptr, L"PlatformAnnouncement", nullptr);
    const HMODULE uia = ::LoadLibraryW(L"uiautomationcore.dll");
    const auto fromHandle = Function<NodeFromHandle>(uia, "UiaNodeFromHandle");
    const auto get = Function<GetPropertyValue>(uia, "UiaGetPropertyValue");
    const auto release = Function<NodeRelease>(uia, "UiaNodeRelease");
    Node node = nullptr;
    // The order matters: the pointers are tested before fromHandle is called. A missing release
    // function does not stop the reading, so it is tested separately before its own call.
    if (announcement == nullptr || fromHandle == nullptr || get == nullptr ||
        FAILED(fromHandle(announcement, &node)) || node == nullptr) {
        Print(L"no announcement node");
        return 1;
    }
    constexpr int kName = 30005;         // UIA_NamePropertyId
    constexpr int kControlType = 30003;  // UIA_ControlTypePropertyId
    constexpr int kLiveSetting = 30135;  // UIA_LiveSettingPropertyId
    Print(L"name=" + PropertyText(get, node, kName));
    Print(L"type=" + PropertyText(get, node, kControlType));
    Print(L"live=" + PropertyText(get, node, kLiveSetting));
    if (release != nullptr)
        release(node);
    return 0;
}

// The hook's callback has no parameter for a caller's data, so the counts are globals. Heard runs
// on the thread that set the hook, while Listen fetches messages, so they need no lock.
int g_wanted = 0;
int g_heard = 0;

// The event carries only ids, so the object is fetched and asked for its name when the event is
// handled, not when it was raised. A failed look-up prints "?" and still counts towards the wanted
// number.
void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    IAccessible* accessible = nullptr;
    VARIANT which;
    ::VariantInit(&which);
    std::wstring name = L"?";
    if (SUCCEEDED(::AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                              static_cast<DWORD>(child), &accessible, &which))) {
        BSTR text = nullptr;
        accessible->get_accName(which, &text);
        name = Taken(text);
        accessible->Release();
    }
    Print(L"announcement=" + name);
    ++g_heard;
}

int Listen(HWND main, int wanted, int seconds) {
    g_wanted = wanted;
    DWORD process = 0;
    ::GetWindowThreadProcessId(main, &process);
    // Not WINEVENT_SKIPOWNPROCESS: with it, Wine delivers nothing.
    const HWINEVENTHOOK hook =
        ::SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                          &Heard, process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) {
        Print(L"no hook");
        return 1;
    }
    // Printed only once the hook is in place, so a caller that waits for this line before causing
    // an announcement does not miss it.
    Print(L"listening");
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    // Each wait lasts at most 100 ms, so the deadline is checked even when no message comes. With
    // 5 seconds the loop ends about 5000 ms after the start, or sooner once enough events were
    // heard.
    while (g_heard < g_wanted && ::GetTickCount64() < end) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        // Events of an out-of-context hook arrive only while this thread fetches messages, so
        // without this loop Heard would not run. One pass may deliver several events and take
        // g_heard beyond g_wanted, which is why the result is tested with >=.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    ::UnhookWinEvent(hook);
    return g_heard >= g_wanted ? 0 : 1;
}
}  // namespace

// The window is found by the standard dialog class and its exact title. Exit code 2 means a wrong
// command line; 1 covers a window not found as well as a mode that failed.
int wmain(int argc, wchar_t** argv) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWND main = ::FindWindowW(L"#32770", L"Lumivo");
    if (main == nullptr) {
        Print(L"no window");
        return 1;
    }
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"controls")
        return PrintControls(main);
    if (mode == L"automation")
        return PrintAutomation(main);
    // Without both numbers, listen falls through to the usage line. Text that is not a number
    // becomes 0, and a wanted count of 0 ends the listening at once with exit code 0.
    if (mode == L"listen" && argc > 3)
        return Listen(main, _wtoi(argv[2]), _wtoi(argv[3]));
    Print(L"usage: accessible_reader.exe controls | automation | listen N SECONDS");
    return 2;
}
