#pragma once
// A static control (STATIC): a text or an icon. Private to the layer.
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include "platform/ui/qt/control.h"

namespace platform {

class EditAdapter;

class StaticAdapter final : public ControlAdapter {
  public:
    StaticAdapter(const WindowData& window, const QString& text, QWidget* parent, UINT iconId);

    QWidget* Widget() const override { return m_label; }
    void SetText(const CString& text) override;
    CString Text() const override;
    bool TakesFocus() const override { return false; }

    // Names the edit for assistive technology. With a mnemonic (no SS_NOPREFIX), the name
    // follows the label's text and the mnemonic focuses the edit.
    void Label(EditAdapter& edit, bool mnemonic);
    // Ties the text to its dialog, of which it is part of the description.
    void DescribeDialog();
    // What the text says of its dialog: empty when it is hidden or labels a control.
    QString DialogText() const;

  private:
    QPointer<QLabel> m_label;
    bool m_labelsControl = false;
};

}  // namespace platform
