/*
 * Builds static tables that tie a message to a typed member function. The macros write a class's
 * table and the function returning it; each entry holds a thunk from platform::msg, instantiated
 * for one handler, which unpacks wParam and lParam into that handler's arguments. DispatchToMap
 * starts at the table the virtual GetMessageMap gives and follows the base links. Handlers that
 * return nothing yield 0, and the message still counts as handled.
 */
#pragma once
// Message maps: each class lists the messages and commands it handles; a message goes to
// the first matching entry of the most derived class's map, then of its bases' maps, and
// gets the default handling when no entry matches.
#include <type_traits>

#include "platform/core/types.h"
#include "platform/ui/winconst.h"

class CCmdTarget;
class CDC;
#ifndef _WIN32
struct WINDOWPOS;
struct IconData;
using HICON = IconData*;
using HCURSOR = HICON;
#endif

struct MessageMapEntry {
    UINT message;  // 0 ends the map
    UINT code;     // WM_COMMAND, WM_NOTIFY: the notification code
    UINT id;       // WM_COMMAND, WM_NOTIFY: the control or command id
    LRESULT (*call)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);
};

// The base is a function, not a pointer to a map, so that each table is built on first use and no
// order of initialisation between source files matters.
struct MessageMap {
    const MessageMap* (*base)();  // null for the root
    const MessageMapEntry* entries;
};

namespace platform::msg {
template <class M>
struct MemberOf;
// Matches non-const member functions only; a const handler does not compile in a map.
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
// The class that declares the handler, which may be a base of the one that lists it:
// &ThisClass::OnTimer, when inherited from CWnd, gives CWnd.
template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::type;

// The cast here and in the thunks below is unchecked. It holds because a map is reached only
// through an object of its own class or of one derived from it.
template <auto F>
LRESULT Void(CCmdTarget& t, WPARAM, LPARAM) {
    (static_cast<ClassOf<F>&>(t).*F)();
    return 0;
}
template <auto F>
LRESULT Timer(CCmdTarget& t, WPARAM w, LPARAM) {
    (static_cast<ClassOf<F>&>(t).*F)(static_cast<UINT_PTR>(w));
    return 0;
}
template <auto F>
LRESULT Notify(CCmdTarget& t, WPARAM, LPARAM l) {
    // What the sender gets when the handler leaves its result unset.
    LRESULT result = 0;
    (static_cast<ClassOf<F>&>(t).*F)(reinterpret_cast<NMHDR*>(l), &result);
    return result;
}
template <auto F>
LRESULT SysCommand(CCmdTarget& t, WPARAM w, LPARAM l) {
    (static_cast<ClassOf<F>&>(t).*F)(static_cast<UINT>(w), l);
    return 0;
}
template <auto F>
LRESULT EraseBkgnd(CCmdTarget& t, WPARAM w, LPARAM) {
    return (static_cast<ClassOf<F>&>(t).*F)(reinterpret_cast<CDC*>(w));
}
template <auto F>
LRESULT QueryDragIcon(CCmdTarget& t, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>((static_cast<ClassOf<F>&>(t).*F)());
}
template <auto F>
LRESULT WindowPosChanging(CCmdTarget& t, WPARAM, LPARAM l) {
    (static_cast<ClassOf<F>&>(t).*F)(reinterpret_cast<WINDOWPOS*>(l));
    return 0;
}
// The size comes packed in lParam: 0x01E00280 gives a width of 640 and a height of 480.
template <auto F>
LRESULT Size(CCmdTarget& t, WPARAM w, LPARAM l) {
    (static_cast<ClassOf<F>&>(t).*F)(static_cast<UINT>(w), static_cast<int>(LOWORD(l)),
                                     static_cast<int>(HIWORD(l)));
    return 0;
}
}  // namespace platform::msg

// Leaves the access at protected, so members declared after it need their own specifier. Derived
// classes' maps can still name GetThisMessageMap as their base.
#define DECLARE_MESSAGE_MAP()                       \
  protected:                                        \
    static const ::MessageMap* GetThisMessageMap(); \
    const ::MessageMap* GetMessageMap() const override;

// Leaves both the function and its table open; the entries follow, and END_MESSAGE_MAP must close
// them. ThisClass is what the ON_WM_ entries use to find their handlers.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)            \
    const ::MessageMap* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                       \
    }                                                     \
    const ::MessageMap* theClass::GetThisMessageMap() {   \
        using ThisClass = theClass;                       \
        using TheBaseClass = baseClass;                   \
        static_assert(sizeof(ThisClass) > 0);             \
        static const ::MessageMapEntry entries[] = {
// The zero entry is what stops the search through this table.
#define END_MESSAGE_MAP()                                                     \
    { 0, 0, 0, nullptr }                                                      \
    }                                                                         \
    ;                                                                         \
    static const ::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                              \
    }

// Makes the same entry as ON_BN_CLICKED, so a menu command and a button with one id share a
// handler; of two entries for that id in a map, the first wins.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, BN_CLICKED, (id), &::platform::msg::Void<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) \
    {WM_COMMAND, BN_CLICKED, (id), &::platform::msg::Void<memberFxn>},
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, (code), (id), &::platform::msg::Notify<memberFxn>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, &::platform::msg::Timer<&ThisClass::OnTimer>},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, &::platform::msg::SysCommand<&ThisClass::OnSysCommand>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &::platform::msg::Void<&ThisClass::OnPaint>},
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, &::platform::msg::EraseBkgnd<&ThisClass::OnEraseBkgnd>},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, &::platform::msg::QueryDragIcon<&ThisClass::OnQueryDragIcon>},
#define ON_WM_WINDOWPOSCHANGING() \
    {WM_WINDOWPOSCHANGING, 0, 0,  \
     &::platform::msg::WindowPosChanging<&ThisClass::OnWindowPosChanging>},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, &::platform::msg::Size<&ThisClass::OnSize>},

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;
    // Virtual, so the search starts at the most derived class that declares a map.
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
    static const MessageMap* GetThisMessageMap();

    // Runs the first entry of the map chain that matches; false when none does.
    bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};
