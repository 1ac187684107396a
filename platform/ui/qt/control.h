#pragma once
// A control of one kind on the toolkit: its widget, the state only that kind has, and its
// answers to what the layer asks of every control. Private to the layer.
#include <QtCore/QRect>
#include <QtCore/QString>

#include <optional>

#include "platform/core/cstring.h"
#include "platform/core/types.h"

class QWidget;
struct WindowData;

namespace platform {

class ControlAdapter {
  public:
    ControlAdapter() = default;
    ControlAdapter(const ControlAdapter&) = delete;
    ControlAdapter& operator=(const ControlAdapter&) = delete;
    virtual ~ControlAdapter() = default;

    // Null once the toolkit has destroyed the widget.
    virtual QWidget* Widget() const = 0;
    // The text the program sets (WM_SETTEXT) and reads back; by default the window's title.
    virtual void SetText(const CString& text);
    virtual CString Text() const;
    // After ModifyStyle changed the window's style bits.
    virtual void StyleChanged(DWORD) {}
    // The default handling of a message only this kind takes; none for any other message.
    virtual std::optional<LRESULT> HandleMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }
    // Whether a tab stop of this kind takes the keyboard focus.
    virtual bool TakesFocus() const { return true; }
    // Kinds without a context menu of their own: the menu keys open the window menu there.
    virtual bool MenuKeysOpenWindowMenu() const { return false; }
    // The widget stands in its dialog, enabled and shown as its style says.
    virtual void Placed() {}
};

// Creates a control's adapter and widget from its template entry (rect in pixels); a
// window class of no known kind gets a plain widget and no adapter.
QWidget* CreateControl(WindowData& control, const QString& text, QRect rect, QWidget* parent,
                       UINT iconId);

}  // namespace platform
