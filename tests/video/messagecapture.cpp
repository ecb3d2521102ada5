/*
 * Diverts Qt's log messages into the list of the living MessageCapture, through one process-wide
 * sink under a mutex, so only one capture may live at a time.
 */
#include "messagecapture.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {
QMutex mutex;
QList<QString>* sink = nullptr;
} // namespace

MessageCapture::MessageCapture() {
    QMutexLocker lock(&mutex);
    sink = &m_messages;
    m_previous = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture() {
    // Restore the handler first; the null check in handle() then covers late messages.
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&mutex);
    sink = nullptr;
}

bool MessageCapture::contains(const QString& text) const {
    return std::any_of(m_messages.cbegin(), m_messages.cend(),
                       [&](const QString& message) { return message.contains(text); });
}

void MessageCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&mutex);
    if (sink)
        sink->append(message);
}
