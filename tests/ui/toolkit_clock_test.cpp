// The system clock of a program with windows: its timers run on the toolkit's event loop,
// and its Sleep answers calls queued from other threads while handling nothing else.
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/clock.h"

// A screen reader's questions reach the thread as calls queued from the bus's thread; the
// hold's Sleep must answer them, and still handle nothing else that waits.
TEST(ToolkitClockSleep, RunsCallsQueuedFromOtherThreadsAndNothingElse) {
    class Counter : public QObject {
      public:
        int others = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) {
                ++others;
                return true;
            }
            return QObject::event(e);
        }
    } target;
    bool called = false;
    std::thread([&] {
        QMetaObject::invokeMethod(
            &target, [&] { called = true; }, Qt::QueuedConnection);
    }).join();
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));

    Sleep(1);
    EXPECT_TRUE(called) << "the queued call ran during the sleep";
    EXPECT_EQ(target.others, 0) << "other events wait for the event loop";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target.others, 1);
}
