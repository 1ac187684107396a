/*
 * Wraps a Qt push button for the layer, converting its text between CString and QString and
 * forwarding its clicks. The button belongs to its Qt parent.
 */
#include "platform/ui/qt/button.h"

#include <utility>

#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

namespace platform {

ButtonAdapter::ButtonAdapter(const WindowData& window, const QString& text, QWidget* parent)
    : m_button(new QPushButton(text, parent)) {
    // Enter on a focused push button presses it.
    m_button->setAutoDefault(true);
    m_button->setDefault(window.style & BS_DEFPUSHBUTTON);
}

void ButtonAdapter::SetText(const CString& text) {
    m_button->setText(ToQString(text));
}

CString ButtonAdapter::Text() const {
    return FromQString(m_button->text());
}

// Each call adds a callback beside the earlier ones; the connections end with the button.
void ButtonAdapter::OnClicked(std::function<void()> clicked) {
    QObject::connect(m_button, &QPushButton::clicked, m_button, std::move(clicked));
}

void ButtonAdapter::SetDefault(bool isDefault) {
    m_button->setDefault(isDefault);
}

}  // namespace platform
