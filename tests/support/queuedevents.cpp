#include "support/queuedevents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

void QueuedEvents::deliver(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    for (int pass = 0; pass < Passes || !deadline.hasExpired(); ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!deadline.hasExpired())
            QThread::msleep(1);
    }
}
