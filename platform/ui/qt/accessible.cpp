// The layer's objects for assistive technology (each family's file makes its own), and
// the events on their way to the platform.
#include "platform/ui/qt/accessible.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>

#include <optional>

#include "platform/ui/qt/accessible_kinds.h"

namespace platform {
namespace {

// The family that knows the object makes its accessible object; every other object gets
// the toolkit's own.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    for (const auto kind : {AnnouncementAccessibleFor, DialogAccessibleFor, ListViewAccessibleFor,
                            NumberFieldAccessibleFor})
        if (QAccessibleInterface* accessible = kind(object))
            return accessible;
    return nullptr;
}

// The handler installed before the layer's, if any: the events go on to it.
QAccessible::UpdateHandler g_beneath = nullptr;

// Hands an event on to the platform, which takes events only while no handler is
// installed.
void ToPlatform(QAccessibleEvent* event) {
    if (g_beneath != nullptr) {
        g_beneath(event);
        return;
    }
    // The table has taken this one in already, before any handler ran; the platform
    // (AT-SPI) does nothing with it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

// The focus as last told: whose, and which child.
QPointer<QObject> g_focusObject;
int g_focusChild = -1;

void FocusToPlatform(QAccessibleEvent* event) {
    // The view may have told of its current cell already, as it took the focus.
    if (event->object() == g_focusObject && event->child() == g_focusChild && event->child() >= 0)
        return;
    g_focusObject = event->object();
    g_focusChild = event->child();
    ToPlatform(event);
}

// The layer's own handling of the events on their way to the platform.
void LayerHandler(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus) {
        ToPlatform(event);
        return;
    }
    if (const std::optional<int> cell = FocusedListCell(*event)) {
        QAccessibleEvent focus(event->object(), QAccessible::Focus);
        focus.setChild(*cell);
        FocusToPlatform(&focus);
        return;
    }
    FocusToPlatform(event);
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
        g_beneath = QAccessible::installUpdateHandler(LayerHandler);
        return true;
    }();
    (void)installed;
}

void RebuildAccessible(QWidget& widget) {
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void WithoutAccessibleEvents(const QObject& object, const std::function<void()>& change) {
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(SilencingHandler);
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
    QAccessibleValueChangeEvent event(&field, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
