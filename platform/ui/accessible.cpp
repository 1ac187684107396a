#include "platform/ui/accessible.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QLabel>

#include "platform/ui/host.h"

namespace platform {
namespace {

// A dialog's texts that label no control, in template order: what the dialog says.
QString UnrelatedLabelTexts(const QWidget& dialog) {
    QStringList texts;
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

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* dialog = dynamic_cast<DialogHost*>(object))
        return new DialogAccessible(dialog);
    return nullptr;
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
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace platform
