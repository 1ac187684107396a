// Announcements: a window of the dialog that takes no room, no input and never the focus,
// whose accessible object carries the last text announced, for MSAA and UI Automation
// alike; each announcement raises one event that screen readers speak.
// The layer's headers bring the system's, Unicode names and all.
#include "platform/ui/win32/accessible.h"

#include <oleacc.h>
#include <uiautomationcore.h>

#include "platform/ui/shown_text.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {
namespace {
constexpr wchar_t kClass[] = L"PlatformAnnouncement";

// UI Automation's values that the system's headers here leave out.
constexpr LONG kRootObjectId = -25;        // UiaRootObjectId
constexpr int kTextControlType = 50020;    // UIA_TextControlTypeId
constexpr int kLiveRegionChanged = 20024;  // UIA_LiveRegionChangedEventId
constexpr int kAssertive = 2;              // LiveSetting Assertive
constexpr int kNotificationKindOther = 4;  // NotificationKind_Other
constexpr int kImportantAll = 0;           // NotificationProcessing_ImportantAll

// UI Automation's functions, looked up in the system's library: it may be missing, and the
// notification event exists only from Windows 10 1709 on.
struct Uia {
    using ReturnProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    using HostProvider = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using RaiseEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int);
    using RaiseNotification = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
    ReturnProvider returnProvider = nullptr;
    HostProvider hostProvider = nullptr;
    RaiseEvent raiseEvent = nullptr;
    RaiseNotification raiseNotification = nullptr;
};

template <typename F>
void Load(HMODULE module, const char* name, F& function) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const Uia& Functions() {
    static const Uia uia = [] {
        Uia found;
        if (const HMODULE module = ::LoadLibraryW(L"uiautomationcore.dll")) {
            Load(module, "UiaReturnRawElementProvider", found.returnProvider);
            Load(module, "UiaHostProviderFromHwnd", found.hostProvider);
            Load(module, "UiaRaiseAutomationEvent", found.raiseEvent);
            Load(module, "UiaRaiseNotificationEvent", found.raiseNotification);
        }
        return found;
    }();
    return uia;
}

BSTR Bstr(const CString& text) {
    return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.View().data()),
                               static_cast<UINT>(text.GetLength()));
}

// The announcement as UI Automation sees it: a text, assertive, named by the last
// announcement; the rest comes from the window (the host provider).
class AnnouncementProvider final : public CountedObject<IRawElementProviderSimple> {
  public:
    explicit AnnouncementProvider(HWND hWnd) : m_hWnd(hWnd) {}
    AnnouncementProvider(const AnnouncementProvider&) = delete;
    AnnouncementProvider& operator=(const AnnouncementProvider&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(IRawElementProviderSimple))
            return E_NOINTERFACE;
        *out = static_cast<IRawElementProviderSimple*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                ProviderOptions_UseComThreading);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** pattern) override {
        *pattern = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* value) override {
        ::VariantInit(value);
        switch (id) {
            case 30005:  // UIA_NamePropertyId
                if (const WindowInfo* info = Find(m_hWnd)) {
                    value->vt = VT_BSTR;
                    value->bstrVal = Bstr(info->accessibleName);
                }
                break;
            case 30003:  // UIA_ControlTypePropertyId
                value->vt = VT_I4;
                value->lVal = kTextControlType;
                break;
            case 30135:  // UIA_LiveSettingPropertyId
                value->vt = VT_I4;
                value->lVal = kAssertive;
                break;
            default:
                break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        *host = nullptr;
        return Functions().hostProvider ? Functions().hostProvider(m_hWnd, host) : S_OK;
    }

  private:
    ~AnnouncementProvider() override = default;
    HWND m_hWnd;
};

AnnouncementProvider* ProviderOf(HWND hWnd) {
    return reinterpret_cast<AnnouncementProvider*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

LRESULT AnswerObject(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    const auto id = static_cast<LONG>(static_cast<DWORD>(lParam));
    if (id == OBJID_CLIENT)
        return AccessibleResult(hWnd, wParam);
    if (id == kRootObjectId && Functions().returnProvider)
        return Functions().returnProvider(hWnd, wParam, lParam, ProviderOf(hWnd));
    return 0;
}

LRESULT CALLBACK AnnouncementProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETOBJECT:
            if (const LRESULT result = AnswerObject(hWnd, wParam, lParam); result > 0)
                return result;
            break;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_DESTROY:
            // UI Automation lets go of the provider.
            if (Functions().returnProvider)
                Functions().returnProvider(hWnd, 0, 0, nullptr);
            break;
        case WM_NCDESTROY:
            if (AnnouncementProvider* provider = ProviderOf(hWnd)) {
                ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
                provider->Release();
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

HWND Create(HWND dialog) {
    static const ATOM registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &AnnouncementProc;
        windowClass.hInstance = ModuleInstance();
        windowClass.lpszClassName = kClass;
        return ::RegisterClassW(&windowClass);
    }();
    if (registered == 0)
        return nullptr;
    JoinApartment();
    // Shown, or screen readers would pass over it; no size, no tab stop and a group of its
    // own, so neither the mouse, nor Tab, nor the arrow keys ever reach it.
    const HWND hWnd =
        ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, kClass, L"", WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 0,
                          0, 0, dialog, nullptr, ModuleInstance(), nullptr);
    if (hWnd == nullptr)
        return nullptr;
    // Last among the dialog's windows: no control finds it in the place of its label.
    ::SetWindowPos(hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(new AnnouncementProvider(hWnd)));
    Info(hWnd).accessibleRole = ROLE_SYSTEM_STATICTEXT;
    return hWnd;
}

// One event per announcement: a screen reader that hears both a notification and a live
// region speaks the text twice. The notification where the system has it; else the live
// region, as a WinEvent for MSAA clients and as UI Automation's own event, since a UI
// Automation client hears a window with a provider of its own only through that.
void Raise(HWND hWnd, const CString& text) {
    const Uia& uia = Functions();
    AnnouncementProvider* provider = ProviderOf(hWnd);
    if (uia.raiseNotification != nullptr && provider != nullptr) {
        const BSTR said = Bstr(text);
        const BSTR activity = ::SysAllocString(L"platform.announcement");
        uia.raiseNotification(provider, kNotificationKindOther, kImportantAll, said, activity);
        ::SysFreeString(activity);
        ::SysFreeString(said);
        return;
    }
    ::NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, hWnd, OBJID_CLIENT, CHILDID_SELF);
    if (uia.raiseEvent != nullptr && provider != nullptr)
        uia.raiseEvent(provider, kLiveRegionChanged);
}
}  // namespace

void Announce(HWND dialog, const CString& text) {
    if (dialog == nullptr)
        return;
    HWND hWnd = ::FindWindowExW(dialog, nullptr, kClass, nullptr);
    if (hWnd == nullptr)
        hWnd = Create(dialog);
    if (hWnd == nullptr)
        return;
    const CString said(ShownLine(text.View(), kEditShownUnits));
    Info(hWnd).accessibleName = said;
    Raise(hWnd, said);
}

}  // namespace platform::win32
