/*
 * Turns accessibility on and keeps a copy of each update event in one list shared by the whole
 * process. The query functions filter that list afterwards, so a test clears it before the steps
 * it wants to judge.
 */
#include "recorder.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtGui/QGuiApplication>

namespace a11y {
namespace {
void Record(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    // Role and name are copied now, since the interface may be gone when a test looks. An event
    // without an interface gets NoRole and an empty name.
    SeenEvent seen{event->type(),
                   event->object(),
                   event->child(),
                   iface ? iface->role() : QAccessible::NoRole,
                   iface ? iface->text(QAccessible::Name) : QString(),
                   {}};
    // Only this event type carries a value, so the cast is valid only behind the check.
    if (event->type() == QAccessible::ValueChanged)
        seen.value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    Recorded().push_back(seen);
}
}  // namespace

void StartRecording() {
    // The offscreen platform's accessibility stays off unless told otherwise; a screen
    // reader on the bus turns the real one on the same way.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(Record);
}

std::vector<SeenEvent>& Recorded() {
    static std::vector<SeenEvent> events;
    return events;
}

std::vector<std::string> Announcements() {
    std::vector<std::string> texts;
    for (const SeenEvent& e : Recorded())
        if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification)
            texts.push_back(e.name.toStdString());
    return texts;
}

// Pass a live object: a recorded pointer turns null once its object is destroyed, so null would
// match those events.
int TextEventsOf(const QObject* object) {
    int count = 0;
    for (const SeenEvent& e : Recorded())
        if (e.object == object &&
            (e.type == QAccessible::TextInserted || e.type == QAccessible::TextRemoved ||
             e.type == QAccessible::TextUpdated || e.type == QAccessible::TextCaretMoved))
            ++count;
    return count;
}

}  // namespace a11y
