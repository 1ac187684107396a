/*
 * Steps a number through a range by arrow clicks or the buddy's Up and Down keys. Both ways meet
 * in Step, which takes the position from the buddy's text if the style asks for that, moves it by
 * one and hands it to SetPos to store, show and announce. The CSpinButtonCtrl methods at the end
 * look the adapter up from the handle and do nothing without one.
 */
#include "platform/ui/qt/up_down.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "platform/core/crt.h"
#include "platform/ui/controls.h"
#include "platform/ui/qt/accessible.h"
#include "platform/ui/qt/edit.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/window.h"

namespace platform {

namespace {
// The arrows' widget; the adapter keeps the state.
class SpinArrows : public QWidget {
  public:
    SpinArrows(UpDownAdapter& adapter, QWidget* parent) : QWidget(parent), m_adapter(adapter) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int delta : {+1, -1}) {
            auto* arrow = new QToolButton(this);
            arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setAutoRepeat(true);
            // Clicking an arrow leaves the keyboard focus where it is, so the user can go on
            // typing in the buddy.
            arrow->setFocusPolicy(Qt::NoFocus);
            arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            arrow->setAccessibleName(delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
            QObject::connect(arrow, &QToolButton::clicked, this,
                             [this, delta] { m_adapter.Step(delta); });
            layout->addWidget(arrow);
        }
    }

  protected:
    // Installed on the buddy.
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The buddy is looked up at each key press: the filter stays on a field that was the buddy
        // before, and that field's keys must pass through.
        if (e->type() == QEvent::KeyPress && watched == WidgetOf(m_adapter.Buddy()) &&
            m_adapter.BuddyKey(static_cast<QKeyEvent*>(e)->key()))
            return true;
        return QWidget::eventFilter(watched, e);
    }

  private:
    UpDownAdapter& m_adapter;
};
}  // namespace

// The window's data is held by reference, so a style bit changed later counts from the next step
// on.
UpDownAdapter::UpDownAdapter(const WindowData& window, QWidget* parent)
    : m_window(window), m_arrows(new SpinArrows(*this, parent)) {}

HWND UpDownAdapter::SetBuddy(HWND buddy) {
    const HWND previous = m_buddy;
    QWidget* previousField = WidgetOf(previous);
    // Stored before either rebuild, because NumberFieldAccessibleFor recognises a number field by
    // asking the arrows for their Buddy().
    m_buddy = buddy;
    if (previousField != nullptr)
        RebuildAccessible(*previousField);  // a plain edit again
    QWidget* field = WidgetOf(m_buddy);
    if (field != nullptr)
        RebuildAccessible(*field);  // a number field is a spin button to assistive technology
    if (field == nullptr || !(m_window.style & UDS_ALIGNRIGHT))
        return previous;
    // The pair keeps the buddy's old outline: a buddy at x 10, 50 wide, with arrows 16 wide
    // becomes 34 wide, and the arrows start at 44 and end at 60.
    const QRect b = field->geometry();
    const int w = m_arrows->width();
    field->setGeometry(b.x(), b.y(), std::max(0, b.width() - w), b.height());
    m_arrows->setGeometry(b.x() + b.width() - w, b.y(), w, b.height());
    field->installEventFilter(m_arrows);
    return previous;
}

// The limits may come in either order; the position is not touched until the next Step or SetPos.
void UpDownAdapter::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
}

void UpDownAdapter::Step(int delta) {
    // With a buddy that shows numbers, the buddy's text is the position.
    if (m_window.style & UDS_SETBUDDYINT) {
        if (const auto* edit = AdapterOf<EditAdapter>(m_buddy)) {
            std::uint32_t value = 0;
            const CString text = FromQString(edit->Edit().text());
            // Text that is no number leaves the last position in force. The cap keeps a large
            // number from turning negative in the cast.
            if (crt::ScanUnsigned(text.View(), value))
                m_pos = static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
        }
    }
    const int lo = std::min(m_lower, m_upper);
    const int hi = std::max(m_lower, m_upper);
    // Up moves towards the upper limit even if that is the smaller number: with lower 10 and upper
    // 1, Up takes 5 to 4.
    const int direction = m_lower <= m_upper ? delta : -delta;
    // Clamped before the step, so with a range of 0 to 100 a typed 250 steps up from 100 to 101,
    // which then becomes 0 with UDS_WRAP and 100 without.
    int pos = std::clamp(m_pos, lo, hi) + direction;
    if (pos > hi)
        pos = (m_window.style & UDS_WRAP) ? lo : hi;
    if (pos < lo)
        pos = (m_window.style & UDS_WRAP) ? hi : lo;
    SetPos(pos);
}

void UpDownAdapter::SetPos(int pos) {
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (!(m_window.style & UDS_SETBUDDYINT))
        return;
    const auto* edit = AdapterOf<EditAdapter>(m_buddy);
    if (edit == nullptr)
        return;
    // The new number is told once, as the spin button's value, not again as an edit of
    // its text.
    QLineEdit& field = edit->Edit();
    WithoutAccessibleEvents(field, [&] { field.setText(QString::number(m_pos)); });
    NotifyValueChanged(field, m_pos);
}

bool UpDownAdapter::BuddyKey(int key) {
    if (!(m_window.style & UDS_ARROWKEYS) || (key != Qt::Key_Up && key != Qt::Key_Down))
        return false;
    // The key counts as taken even when the position is at its limit and stays there.
    Step(key == Qt::Key_Up ? +1 : -1);
    return true;
}

}  // namespace platform

namespace {
platform::UpDownAdapter* UpDown(HWND hWnd) {
    return platform::AdapterOf<platform::UpDownAdapter>(hWnd);
}
}  // namespace

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    platform::UpDownAdapter* updown = UpDown(m_hWnd);
    if (updown == nullptr)
        return nullptr;
    const HWND previous = updown->SetBuddy(buddy ? buddy->m_hWnd : nullptr);
    // Only attached wrappers can be returned; one that GetDlgItem made is not in that list, so
    // such a buddy gives null.
    return previous == nullptr || previous->attached.empty() ? nullptr : previous->attached.front();
}

void CSpinButtonCtrl::SetRange(short lower, short upper) {
    if (platform::UpDownAdapter* updown = UpDown(m_hWnd))
        updown->SetRange(lower, upper);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
    const platform::UpDownAdapter* updown = UpDown(m_hWnd);
    lower = updown ? updown->Lower() : 0;
    upper = updown ? updown->Upper() : 0;
}
