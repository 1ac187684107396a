// What assistive technology is told of a dialog: described, without a description of its
// own, by its texts that label no control.
#include <QtWidgets/QAccessibleWidget>

#include "platform/ui/qt/accessible_kinds.h"
#include "platform/ui/qt/host.h"
#include "platform/ui/qt/static.h"
#include "platform/ui/qt/window.h"

namespace platform {
namespace {

// A dialog's texts that label no control, in template order: what the dialog says.
QString UnrelatedLabelTexts(const QWidget& dialog) {
    QStringList texts;
    if (const WindowData* window = WindowFromWidget(&dialog))
        for (const auto& child : window->children)
            if (const auto* label = AdapterOf<StaticAdapter>(child.get()))
                if (const QString text = label->DialogText(); !text.isEmpty())
                    texts << text;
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

}  // namespace

QAccessibleInterface* DialogAccessibleFor(QObject* object) {
    auto* dialog = dynamic_cast<DialogHost*>(object);
    return dialog ? new DialogAccessible(dialog) : nullptr;
}

}  // namespace platform
