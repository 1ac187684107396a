/*
 * Remembers, for each pair of window and procedure, which procedure was replaced, so that the
 * Procedure template can hand messages on after a map lookup. Install records a link, and
 * Procedure reads it for every message. Uninstall removes the link or only marks it inactive, and
 * Forget drops it, also when the window gets WM_NCDESTROY.
 */
#include "platform/ui/win32/subclass.h"

#include <map>
#include <utility>

namespace platform::win32::subclass_detail {
namespace {
using Key = std::pair<HWND, WNDPROC>;

std::map<Key, Link>& Links() {
    static std::map<Key, Link> links;
    return links;
}

WNDPROC Current(HWND hWnd) {
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
}
}  // namespace

Link* Find(HWND hWnd, WNDPROC own) {
    const auto it = Links().find({hWnd, own});
    return it == Links().end() ? nullptr : &it->second;
}

bool Install(HWND hWnd, WNDPROC own) {
    if (hWnd == nullptr)
        return false;
    // Still in the chain from before: it takes the messages again.
    if (Link* link = Find(hWnd, own)) {
        const bool was = link->active;
        link->active = true;
        return !was;
    }
    const auto next = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own)));
    if (next == nullptr)
        return false;
    Links()[{hWnd, own}] = Link{next, true};
    return true;
}

void Uninstall(HWND hWnd, WNDPROC own) {
    Link* link = Find(hWnd, own);
    if (link == nullptr)
        return;
    // Another procedure in front may still call this one, so the link stays and passes messages
    // on.
    if (Current(hWnd) != own) {
        link->active = false;
        return;
    }
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link->next));
    Forget(hWnd, own);
}

void Forget(HWND hWnd, WNDPROC own) {
    Links().erase({hWnd, own});
}

}  // namespace platform::win32::subclass_detail
