// The system's accessible object of a window, with what the layer was told of the window
// put over it: answered from WM_GETOBJECT, so that a screen reader anywhere gets it.
#include "platform/ui/win32/accessible.h"

#include <oleacc.h>

#include "platform/ui/win32/subclass.h"
#include "platform/ui/win32/window.h"

namespace platform::win32 {
namespace {
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

bool HasClass(HWND hWnd, const wchar_t* name) {
    wchar_t actual[32] = {};
    return ::GetClassNameW(hWnd, actual, 32) > 0 && ::lstrcmpiW(actual, name) == 0;
}

// The up-down control that shows its number in the edit, if any.
HWND ArrowsOf(HWND edit) {
    const HWND parent = ::GetParent(edit);
    if (parent == nullptr || !HasClass(edit, L"Edit"))
        return nullptr;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (HasClass(child, UPDOWN_CLASSW) &&
            reinterpret_cast<HWND>(::SendMessageW(child, UDM_GETBUDDY, 0, 0)) == edit &&
            (::GetWindowLongPtrW(child, GWL_STYLE) & UDS_SETBUDDYINT))
            return child;
    return nullptr;
}

HRESULT Text(const CString& text, BSTR* out) {
    *out = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.View().data()),
                               static_cast<UINT>(text.GetLength()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Forwards every question to the system's object but those about the window itself that
// the layer has an answer to.
class ServedAccessible final : public CountedObject<IAccessible> {
  public:
    ServedAccessible(HWND hWnd, IAccessible* standard) : m_hWnd(hWnd), m_standard(standard) {}
    ServedAccessible(const ServedAccessible&) = delete;
    ServedAccessible& operator=(const ServedAccessible&) = delete;

    // IUnknown. The system object's other interfaces (its children's enumeration, its
    // window) are handed out as they are.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == __uuidof(IEnumVARIANT) || iid == __uuidof(IOleWindow))
            return m_standard->QueryInterface(iid, out);
        return E_NOINTERFACE;
    }

    // IDispatch: not offered; assistive technology calls IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // What the layer knows.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (const WindowInfo* info = Find(m_hWnd);
            IsSelf(child) && info != nullptr && !info->accessibleName.IsEmpty())
            return Text(info->accessibleName, name);
        return m_standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (const WindowInfo* info = Find(m_hWnd);
            IsSelf(child) && info != nullptr && !info->accessibleDescription.IsEmpty())
            return Text(info->accessibleDescription, description);
        return m_standard->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const LONG own = IsSelf(child) ? Role() : 0;
        if (own == 0)
            return m_standard->get_accRole(child, role);
        ::VariantInit(role);
        role->vt = VT_I4;
        role->lVal = own;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // A spin button's value is the number its field shows; a quiet edit's, the text the
        // layer keeps for it.
        if (const WindowInfo* info = Find(m_hWnd); IsSelf(child) && info && info->quietText)
            return Text(FromWide(info->quietText->data(), info->quietText->size()), value);
        if (IsSelf(child) && ArrowsOf(m_hWnd) != nullptr)
            return Text(TextOf(m_hWnd), value);
        return m_standard->get_accValue(child, value);
    }

    // The system's answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return m_standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return m_standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return m_standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return m_standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* cx, LONG* cy,
                                          VARIANT child) override {
        return m_standard->accLocation(x, y, cx, cy, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return m_standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

  private:
    ~ServedAccessible() override { m_standard->Release(); }
    LONG Role() const {
        if (const WindowInfo* info = Find(m_hWnd); info != nullptr && info->accessibleRole != 0)
            return info->accessibleRole;
        return ArrowsOf(m_hWnd) != nullptr ? ROLE_SYSTEM_SPINBUTTON : 0;
    }

    HWND m_hWnd;
    IAccessible* m_standard;
};

bool IsClientObject(LPARAM lParam) {
    // The id comes as a 32-bit number in the parameter's low half.
    return static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT;
}

LRESULT ServingProc(WNDPROC next, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETOBJECT && IsClientObject(lParam))
        if (const LRESULT result = AccessibleResult(hWnd, wParam); result > 0)
            return result;
    return ::CallWindowProcW(next, hWnd, message, wParam, lParam);
}
}  // namespace

void JoinApartment() {
    // Objects handed out across processes need the thread's apartment; the window thread
    // is a single-threaded one, as every window thread is.
    static const bool joined = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)joined;
}

LRESULT AccessibleResult(HWND hWnd, WPARAM wParam) {
    IAccessible* standard = nullptr;
    if (FAILED(::CreateStdAccessibleObject(hWnd, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&standard))) ||
        standard == nullptr)
        return 0;
    auto* served = new ServedAccessible(hWnd, standard);
    const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, served);
    served->Release();
    return result;
}

void ServeAccessible(HWND hWnd) {
    if (hWnd == nullptr)
        return;
    JoinApartment();
    AddSubclass<&ServingProc>(hWnd);
    Info(hWnd).accessibleServed = true;
}

bool ServesAccessible(HWND hWnd) {
    const WindowInfo* info = hWnd ? Find(hWnd) : nullptr;
    return info != nullptr && info->accessibleServed;
}

void ServeNumberFields(HWND dialog) {
    // From each up-down to its edit: one pass over the dialog's windows, where asking every
    // edit for its up-down would walk them all again for each edit (under Wine every step
    // is a call to the window server).
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!HasClass(child, UPDOWN_CLASSW) ||
            !(::GetWindowLongPtrW(child, GWL_STYLE) & UDS_SETBUDDYINT))
            continue;
        const auto edit = reinterpret_cast<HWND>(::SendMessageW(child, UDM_GETBUDDY, 0, 0));
        if (edit != nullptr && ::GetParent(edit) == dialog && HasClass(edit, L"Edit"))
            ServeAccessible(edit);
    }
}

}  // namespace platform::win32
