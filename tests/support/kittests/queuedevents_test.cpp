#include "support/queuedevents.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// A chain of queued calls, each queueing the next, with a zero timer and a deferred delete on the way,
// is delivered whole without any time to wait.
TEST(QueuedEventsTest, DeliversAChainOfQueuedCallsWithoutWaiting) {
    QObject context;
    auto* doomed = new QObject;
    QPointer<QObject> watched(doomed);
    int reached = 0;
    std::function<void()> step = [&] {
        if (++reached == 5)
            QTimer::singleShot(0, &context, [&] { doomed->deleteLater(); });
        if (reached < QueuedEvents::Passes / 2)
            QMetaObject::invokeMethod(&context, step, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, step, Qt::QueuedConnection);
    QueuedEvents::deliver();
    EXPECT_EQ(reached, QueuedEvents::Passes / 2);
    EXPECT_TRUE(watched.isNull());
}
