/*
 * Picks an adapter for a control by its window class, lets that adapter build the widget, then
 * applies what every control shares: place, focus, enabled and visible state. The adapter is kept
 * in the control's WindowData, which also records the widget. Text is the window's title unless a
 * kind overrides it.
 */
#include "platform/ui/qt/control.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <string_view>

#include "platform/ui/qt/button.h"
#include "platform/ui/qt/edit.h"
#include "platform/ui/qt/list_view.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/static.h"
#include "platform/ui/qt/up_down.h"
#include "platform/ui/qt/window.h"

namespace platform {

void ControlAdapter::SetText(const CString& text) {
    SetTitleText(*Widget(), text);
}

CString ControlAdapter::Text() const {
    return TitleText(*Widget());
}

namespace {
std::unique_ptr<ControlAdapter> MakeAdapter(const WindowData& control, const QString& text,
                                            QWidget* parent, UINT iconId) {
    // The match is exact, case included: "Edit" would match nothing here and give no adapter.
    const std::u16string_view cls = control.windowClass;
    if (cls == u"EDIT")
        return std::make_unique<EditAdapter>(control, text, parent);
    if (cls == u"BUTTON")
        return std::make_unique<ButtonAdapter>(control, text, parent);
    if (cls == u"STATIC")
        return std::make_unique<StaticAdapter>(control, text, parent, iconId);
    if (cls == u"SysListView32")
        return std::make_unique<ListAdapter>(control, parent);
    if (cls == u"msctls_updown32")
        return std::make_unique<UpDownAdapter>(control, parent);
    return nullptr;
}
}  // namespace

QWidget* CreateControl(WindowData& control, const QString& text, QRect rect, QWidget* parent,
                       UINT iconId) {
    control.adapter = MakeAdapter(control, text, parent, iconId);
    QWidget* widget = control.adapter ? control.adapter->Widget() : new QWidget(parent);
    const DWORD style = control.style;
    widget->setGeometry(rect);
    const bool takesFocus = !control.adapter || control.adapter->TakesFocus();
    // WS_TABSTOP alone is not enough: a kind whose TakesFocus answers false stays out of the
    // focus. A plain widget without an adapter follows the style bit only.
    widget->setFocusPolicy((style & WS_TABSTOP) && takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    widget->setEnabled(!(style & WS_DISABLED));
    widget->setVisible(style & WS_VISIBLE);
    widget->setProperty("platform.window", QVariant::fromValue(static_cast<void*>(&control)));
    control.widget = widget;
    // Comes last, so that Placed finds geometry, state and control.widget already set.
    if (control.adapter)
        control.adapter->Placed();
    return widget;
}

}  // namespace platform
