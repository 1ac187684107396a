#pragma once
// What assistive technology receives, on the offscreen platform: the platform's
// accessibility is switched on as a screen reader switches it on, and every event that
// would go to the bus is recorded instead, after the layer's own handling.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QAccessible>

#include <string>
#include <vector>

namespace a11y {

struct SeenEvent {
    QAccessible::Event type;
    QPointer<QObject> object;
    int child;
    QAccessible::Role role;  // of the interface the event names
    QString name;
    QString value;  // of a value change
};

// Before the first window: switches accessibility on and installs the recorder.
void StartRecording();
std::vector<SeenEvent>& Recorded();

// The texts announced, in order.
std::vector<std::string> Announcements();
// How many text events (insert, remove, update, caret) object sent.
int TextEventsOf(const QObject* object);

}  // namespace a11y
