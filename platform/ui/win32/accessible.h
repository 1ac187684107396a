#pragma once
// What assistive technology is told of the layer's windows beyond the system's own objects.
// Private to the layer.
#include <atomic>

#include "platform/core/cstring.h"
#include "platform/ui/wnd.h"

namespace platform::win32 {

// The reference count of an object the layer hands to assistive technology: made with one
// reference, deleted with the last.
template <class Interface>
class CountedObject : public Interface {
  public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

  protected:
    CountedObject() = default;
    virtual ~CountedObject() = default;

  private:
    std::atomic<ULONG> m_references{1};
};

// The window thread's COM apartment, which every object handed to assistive technology
// needs; once is enough.
void JoinApartment();

// Answers assistive technology's questions about the window (WM_GETOBJECT) with the
// system's object for it, where the layer was told more: the name and description set for
// it, the role given to it, and, for an up-down control's number field, a spin button's
// role and value. Everything else is the system's answer. Again is harmless.
void ServeAccessible(HWND hWnd);
// Whether ServeAccessible answers for the window.
bool ServesAccessible(HWND hWnd);
// Serves every edit of the dialog that an up-down control shows its number in.
void ServeNumberFields(HWND dialog);

// LRESULT for WM_GETOBJECT(OBJID_CLIENT): the window's object as ServeAccessible gives
// it; 0 if it cannot be made.
LRESULT AccessibleResult(HWND hWnd, WPARAM wParam);

// Has assistive technology speak text now, on behalf of the dialog, without the focus
// moving (announcement.cpp).
void Announce(HWND dialog, const CString& text);

}  // namespace platform::win32
