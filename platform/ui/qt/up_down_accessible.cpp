// What assistive technology is told of an up-down control's number field: a spin button
// with the control's range and value.
#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "platform/core/crt.h"
#include "platform/ui/qt/accessible_kinds.h"
#include "platform/ui/qt/plain_text.h"
#include "platform/ui/qt/up_down.h"
#include "platform/ui/qt/window.h"

namespace platform {
namespace {

// The number field of an up-down control: a spin button whose value is the number it
// shows, in the control's range, and still an editable one-line text.
class SpinFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface,
                            public QAccessibleValueInterface {
  public:
    explicit SpinFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    // The bases lie at different addresses within the object, and a void pointer forgets which one
    // it came from, so the cast to the exact interface has to happen here.
    void* interface_cast(QAccessible::InterfaceType t) override {
        switch (t) {
            case QAccessible::TextInterface:
                return static_cast<QAccessibleTextInterface*>(this);
            case QAccessible::EditableTextInterface:
                return static_cast<QAccessibleEditableTextInterface*>(this);
            case QAccessible::ValueInterface:
                return static_cast<QAccessibleValueInterface*>(this);
            default:
                return QAccessibleWidget::interface_cast(t);
        }
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Edit().text() : QAccessibleWidget::text(t);
    }
    // The read-only state is asked of the field on each call and so follows later changes.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Edit().isReadOnly();
        state.editable = !Edit().isReadOnly();
        state.selectableText = true;
        return state;
    }

    // The text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A line edit has one selection at most, index 0; for other indexes both ends stay 0. The
        // end is exclusive: with "23" selected in "12345" the result is 1 and 3.
        if (index == 0 && Edit().hasSelectedText()) {
            *start = static_cast<int>(Edit().selectionStart());
            *end = *start + static_cast<int>(Edit().selectedText().size());
        }
    }
    int selectionCount() const override { return Edit().hasSelectedText() ? 1 : 0; }
    // With room for a single selection, adding one replaces the one before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit().deselect(); }
    // The interface gives an end offset, the line edit wants a length.
    void setSelection(int, int start, int end) override { Edit().setSelection(start, end - start); }
    int cursorPosition() const override { return static_cast<int>(Edit().cursorPosition()); }
    void setCursorPosition(int position) override { Edit().setCursorPosition(position); }
    QString text(int start, int end) const override {
        return Edit().text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit().text().size()); }
    QRect characterRect(int offset) const override {
        // Near enough for a magnifier: the field is one short line of the widget's font.
        const QLineEdit& edit = Edit();
        const QFontMetrics metrics(edit.font());
        const QString shown = edit.text();
        // There is no character at the end of the text, so that offset gets an empty rectangle
        // too.
        if (offset < 0 || offset >= shown.size())
            return {};
        const QRect inside = edit.contentsRect().marginsRemoved(edit.textMargins());
        const int x = inside.left() + metrics.horizontalAdvance(shown.left(offset));
        // Centred vertically: with 20 pixels inside and a font 14 high, the rectangle starts 3
        // pixels down.
        const QRect local(x, inside.top() + (inside.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return QRect(edit.mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit().cursorPositionAt(Edit().mapFromGlobal(point));
    }
    // A line edit keeps its cursor in view, so moving the cursor to the start of the range scrolls
    // there.
    void scrollToSubstring(int start, int) override { Edit().setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        // No formatting is reported, and the run it applies to is empty.
        return {};
    }

    // Editing.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        // setText would change a read-only field as well, so the refusal has to be made here, for
        // deletions and insertions too, which both come through this method.
        if (Edit().isReadOnly())
            return;
        QString value = Edit().text();
        // The end is exclusive: replacing 1 to 2 in "120" with "5" gives "150". Equal offsets
        // insert without removing anything.
        value.replace(start, end - start, text);
        // Only the text changes here; the arrows' stored position catches up when Step next reads
        // the field.
        Edit().setText(value);
    }

    // The value.
    QVariant currentValue() const override {
        // The number on show wins, even one outside the range: a typed 250 is reported as 250
        // although the maximum is 100. If the text is no number, the arrows' last position stands
        // in, and without arrows the value is an invalid QVariant.
        std::uint32_t value = 0;
        if (crt::ScanUnsigned(FromQString(Edit().text()).View(), value))
            return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
        const UpDownAdapter* arrows = Arrows();
        return arrows ? QVariant(arrows->Pos()) : QVariant();
    }
    // SetPos keeps the value in the range, writes it to the field and announces it, just as a step
    // does.
    void setCurrentValue(const QVariant& value) override {
        if (UpDownAdapter* arrows = Arrows())
            arrows->SetPos(value.toInt());
    }
    QVariant maximumValue() const override {
        const UpDownAdapter* arrows = Arrows();
        // The range may be set in reverse, so the larger limit is worked out here and the smaller
        // one below.
        return arrows ? QVariant(std::max(arrows->Lower(), arrows->Upper())) : QVariant();
    }
    QVariant minimumValue() const override {
        const UpDownAdapter* arrows = Arrows();
        return arrows ? QVariant(std::min(arrows->Lower(), arrows->Upper())) : QVariant();
    }
    // Matches Step, which moves the position by one.
    QVariant minimumStepSize() const override { return 1; }

    // The up-down control that shows its number in this field, if any.
    static UpDownAdapter* ArrowsOf(const QWidget& field) {
        const WindowData* window = WindowFromWidget(&field);
        // The arrows are sought among the children of the field's parent, so a window without a
        // parent has none.
        if (window == nullptr || window->parent == nullptr)
            return nullptr;
        // UDS_SETBUDDYINT is required as well as the buddy link: without it the arrows never write
        // their number into the field, which then stays a plain edit.
        for (const auto& sibling : window->parent->children)
            if (auto* arrows = AdapterOf<UpDownAdapter>(sibling.get());
                arrows != nullptr && arrows->Buddy() == window &&
                (sibling->style & UDS_SETBUDDYINT))
                return arrows;
        return nullptr;
    }

  private:
    QLineEdit& Edit() const { return *static_cast<QLineEdit*>(widget()); }
    // Looked up on each call rather than kept: the buddy can change or the arrows can go while
    // this object lives, and callers then get null.
    UpDownAdapter* Arrows() const { return ArrowsOf(*widget()); }
};

}  // namespace

// Null means the object is not a number field and needs some other interface. The answer depends
// on the buddy link of the moment, which is why UpDownAdapter::SetBuddy rebuilds the old and the
// new field.
QAccessibleInterface* NumberFieldAccessibleFor(QObject* object) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit == nullptr || SpinFieldAccessible::ArrowsOf(*edit) == nullptr)
        return nullptr;
    return new SpinFieldAccessible(edit);
}

}  // namespace platform
