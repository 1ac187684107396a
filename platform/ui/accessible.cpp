/*
 * Answers assistive technology for dialogs and for edit fields paired with an up-down control.
 * Factory picks the class when the toolkit first asks about a widget, and the toolkit keeps that
 * object until RebuildAccessible drops it. The spin field's object stores no value of its own: it
 * reads the line edit and looks up the paired control at each question. WithoutAccessibleEvents
 * swaps in a handler that drops one object's events while a change runs, using file-wide state
 * that it restores afterwards.
 */
#include "platform/ui/accessible.h"

#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "platform/core/crt.h"
#include "platform/ui/host.h"

namespace platform {
namespace {

// A dialog's texts that label no control, in template order: what the dialog says.
QString UnrelatedLabelTexts(const QWidget& dialog) {
    QStringList texts;
    // Labels inside nested widgets are left out. isHidden tells whether the label itself was
    // hidden, so the texts are found even before the dialog is on screen.
    for (const QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->isHidden() && !label->text().isEmpty() && !label->buddy() &&
            !label->property(kLabelsControl).toBool())
            texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

class DialogAccessible : public QAccessibleWidget {
  public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    QString text(QAccessible::Text t) const override {
        // Without a description of its own, a dialog is described by what it says.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return UnrelatedLabelTexts(*widget());
        return QAccessibleWidget::text(t);
    }
};

// The number field of an up-down control: a spin button whose value is the number it
// shows, in the control's range, and still an editable one-line text.
class SpinFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface,
                            public QAccessibleValueInterface {
  public:
    explicit SpinFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    // Each interface is a separate base at its own address inside the object, and the toolkit
    // turns the returned pointer straight back into the interface it asked for, so the casts must
    // pick the matching base.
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
        if (index == 0 && Edit().hasSelectedText()) {
            *start = static_cast<int>(Edit().selectionStart());
            *end = *start + static_cast<int>(Edit().selectedText().size());
        }
    }
    int selectionCount() const override { return Edit().hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Edit().deselect(); }
    // QLineEdit takes a start and a length: 2 to 5 becomes start 2, length 3.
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
        if (offset < 0 || offset >= shown.size())
            return {};
        const QRect inside = edit.contentsRect().marginsRemoved(edit.textMargins());
        const int x = inside.left() + metrics.horizontalAdvance(shown.left(offset));
        const QRect local(x, inside.top() + (inside.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return QRect(edit.mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit().cursorPositionAt(Edit().mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { Edit().setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // Editing.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Deleting and inserting both end up here, as a replacement with no text and one of an empty
    // range. The read-only test is needed because setText changes a read-only field too. In "120",
    // replacing 1 to 2 by "5" gives "150".
    void replaceText(int start, int end, const QString& text) override {
        if (Edit().isReadOnly())
            return;
        QString value = Edit().text();
        value.replace(start, end - start, text);
        Edit().setText(value);
    }

    // The value.
    QVariant currentValue() const override {
        std::uint32_t value = 0;
        if (crt::ScanUnsigned(FromQString(Edit().text()).View(), value))
            return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
        const WindowData* arrows = Arrows();
        return arrows ? QVariant(arrows->pos) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        // The change is asked of the up-down control, not written into the text here; with no
        // control paired, or no SpinArrows widget behind it, nothing happens.
        if (const WindowData* arrows = Arrows())
            if (auto* control =
                    dynamic_cast<SpinArrows*>(WidgetOf(const_cast<WindowData*>(arrows))))
                control->SetPos(value.toInt());
    }
    QVariant maximumValue() const override {
        const WindowData* arrows = Arrows();
        // The range may run downwards, so the larger end is the maximum whichever it is: lower 100
        // and upper 0 give maximum 100 and minimum 0.
        return arrows ? QVariant(std::max(arrows->lower, arrows->upper)) : QVariant();
    }
    QVariant minimumValue() const override {
        const WindowData* arrows = Arrows();
        return arrows ? QVariant(std::min(arrows->lower, arrows->upper)) : QVariant();
    }
    QVariant minimumStepSize() const override { return 1; }

    // The up-down control that shows its number in this field, if any.
    static const WindowData* ArrowsOf(const QWidget& field) {
        const WindowData* window = WindowFromWidget(&field);
        if (window == nullptr || window->parent == nullptr)
            return nullptr;
        // The search goes through the siblings because it is the up-down control that names its
        // buddy. One without UDS_SETBUDDYINT does not count, as it puts no number in the field.
        for (const auto& sibling : window->parent->children)
            if (sibling->windowClass == u"msctls_updown32" && sibling->buddy == window &&
                (sibling->style & UDS_SETBUDDYINT))
                return sibling.get();
        return nullptr;
    }

  private:
    QLineEdit& Edit() const { return *static_cast<QLineEdit*>(widget()); }
    const WindowData* Arrows() const { return ArrowsOf(*widget()); }
};

// Returning null leaves the widget to the toolkit's own description. The answer depends on the
// pairing at the time of asking, so a field paired later needs RebuildAccessible.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* dialog = dynamic_cast<DialogHost*>(object))
        return new DialogAccessible(dialog);
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit != nullptr && SpinFieldAccessible::ArrowsOf(*edit) != nullptr)
        return new SpinFieldAccessible(edit);
    return nullptr;
}

// Hands an event on to the platform, which takes events only while no handler is
// installed.
void ToPlatform(QAccessibleEvent* event) {
    // The table has taken this one in already, before any handler ran; the platform
    // (AT-SPI) does nothing with it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // While a handler is installed, updateAccessibility gives the event to it and not to the
    // platform, so with SilencingHandler still in place this would call itself without end.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

const QObject* g_silenced = nullptr;
QAccessible::UpdateHandler g_outerHandler = nullptr;

void SilencingHandler(QAccessibleEvent* event) {
    if (event->object() == g_silenced)
        return;
    if (g_outerHandler != nullptr)
        g_outerHandler(event);
    else
        ToPlatform(event);
}

}  // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void RebuildAccessible(QWidget& widget) {
    // The query makes an object if there is none yet; deleting it empties the toolkit's cache, so
    // the next query goes through Factory again.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void WithoutAccessibleEvents(const QObject& object, const std::function<void()>& change) {
    // In a nested call previous is SilencingHandler itself. Taking that as the outer handler would
    // make it call itself endlessly, so the one already stored is kept.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(SilencingHandler);
    // Holds the old values from before they are overwritten; the destructor puts them back even
    // when change throws.
    struct Restore {
        QAccessible::UpdateHandler handler;
        const QObject* silenced;
        QAccessible::UpdateHandler outer;
        ~Restore() {
            QAccessible::installUpdateHandler(handler);
            g_silenced = silenced;
            g_outerHandler = outer;
        }
    } restore{previous, g_silenced, g_outerHandler};
    // Events of other objects go where they went before (a test's recorder, say).
    if (previous != SilencingHandler)
        g_outerHandler = previous;
    g_silenced = &object;
    change();
}

void NotifyValueChanged(QWidget& field, int value) {
    // This goes through whichever handler is installed, so inside WithoutAccessibleEvents for the
    // same field it is dropped.
    QAccessibleValueChangeEvent event(&field, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
