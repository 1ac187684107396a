#pragma once
// An edit (EDIT): a one-line text field. Private to the layer.
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include "platform/ui/qt/control.h"

namespace platform {

class EditAdapter final : public ControlAdapter {
  public:
    EditAdapter(const WindowData& window, const QString& text, QWidget* parent);

    QWidget* Widget() const override { return m_edit; }
    QLineEdit& Edit() const { return *m_edit; }
    // Shows the start of a program's text; one too long to show whole is kept whole.
    void SetText(const CString& text) override;
    CString Text() const override;
    void StyleChanged(DWORD style) override;

    void SelectAll();
    void SetTextChangesAnnounced(bool announced) { m_textChangesAnnounced = announced; }

  private:
    QPointer<QLineEdit> m_edit;
    // A program-set text too long to show whole, kept whole for GetWindowText; empty while
    // the edit shows its whole text.
    CString m_fullText;
    bool m_textChangesAnnounced = true;
};

}  // namespace platform
