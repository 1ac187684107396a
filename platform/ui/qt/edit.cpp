#include "platform/ui/qt/edit.h"

#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "platform/ui/backend.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

namespace platform {

namespace {
// An edit's background follows its state, as the system's default colours have it (no
// dialog here answers the control's colour request): read-only or disabled, an edit shows
// the dialog face, as a static does; editable, the window colour.
class StateColouredField final : public QLineEdit {
  public:
    explicit StateColouredField(QWidget* parent) : QLineEdit(parent) { ShowStateColours(); }

  protected:
    void changeEvent(QEvent* e) override {
        QLineEdit::changeEvent(e);
        // A new palette of the dialog comes as a palette change too; the one set here ends
        // the round, as an equal palette changes nothing.
        if (e->type() == QEvent::ReadOnlyChange || e->type() == QEvent::PaletteChange)
            ShowStateColours();
    }

  private:
    void ShowStateColours() {
        const QPalette inherited =
            parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
        // Only the field's background (the base colour) is the edit's own: every other
        // colour keeps following the dialog.
        QPalette own = inherited;
        own.setResolveMask(0);
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const bool face = isReadOnly() || group == QPalette::Disabled;
            own.setBrush(group, QPalette::Base,
                         inherited.brush(group, face ? QPalette::Window : QPalette::Base));
        }
        setPalette(own);
    }
};

void Align(QLineEdit& edit, DWORD style) {
    edit.setAlignment((style & ES_CENTER) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    edit.setReadOnly((style & ES_READONLY) != 0);
}
}  // namespace

EditAdapter::EditAdapter(const WindowData& window, const QString& text, QWidget* parent)
    : m_edit(new StateColouredField(parent)) {
    m_edit->setText(text);
    // Once the user edits the text, the edit's own text is the window text again.
    QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this] { m_fullText = CString(); });
    m_edit->setFrame((window.style & WS_BORDER) || (window.exStyle & WS_EX_CLIENTEDGE));
    Align(*m_edit, window.style);
}

void EditAdapter::SetText(const CString& text) {
    const bool cut = static_cast<std::size_t>(text.GetLength()) > kEditShownUnits;
    m_fullText = cut ? text : CString();
    const auto set = [&] {
        m_edit->setText(cut ? ShownLine(text, kEditShownUnits) : ToQString(text));
        // An edit whose text is set shows the text's start, whatever its alignment.
        m_edit->setCursorPosition(0);
    };
    if (m_textChangesAnnounced)
        set();
    else
        WithoutAccessibleEvents(*m_edit, set);
}

CString EditAdapter::Text() const {
    return m_fullText.IsEmpty() ? FromQString(m_edit->text()) : m_fullText;
}

void EditAdapter::StyleChanged(DWORD style) {
    Align(*m_edit, style);
}

void EditAdapter::SelectAll() {
    m_edit->selectAll();
}

void SelectAllText(CWnd& edit) {
    if (auto* adapter = AdapterOf<EditAdapter>(edit.m_hWnd))
        adapter->SelectAll();
}

}  // namespace platform
