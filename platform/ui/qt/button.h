#pragma once
// A push button (BUTTON). Private to the layer.
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

#include <functional>

#include "platform/ui/qt/control.h"

namespace platform {

class ButtonAdapter final : public ControlAdapter {
  public:
    ButtonAdapter(const WindowData& window, const QString& text, QWidget* parent);

    QWidget* Widget() const override { return m_button; }
    void SetText(const CString& text) override;
    CString Text() const override;
    bool MenuKeysOpenWindowMenu() const override { return true; }

    // Runs clicked whenever the button is pressed.
    void OnClicked(std::function<void()> clicked);
    // Draws the button as the one Enter presses, or not.
    void SetDefault(bool isDefault);

  private:
    QPointer<QPushButton> m_button;
};

}  // namespace platform
