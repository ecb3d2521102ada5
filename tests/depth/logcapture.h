/*
 * Replaces Qt's global message handler for the object's lifetime and stores each message under a
 * mutex. The handler is a plain function pointer without an object, so the lines live in static
 * storage, and the constructor has to empty what an earlier capture left there.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtLogging>

// Collects the program's log lines while it lives, from every thread.
class LogCapture final {
public:
    LogCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList messages() const {
        QMutexLocker locker(&mutex());
        return lines();
    }

    int count(const QString& start) const {
        int result = 0;
        // Iterates over the copy from messages(), so the mutex is not held during the comparison.
        for (const QString& line : messages())
            result += line.startsWith(start) ? 1 : 0;
        return result;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        QMutexLocker locker(&mutex());
        lines().append(message);
    }
    static QMutex& mutex() {
        static QMutex instance;
        return instance;
    }
    static QStringList& lines() {
        static QStringList instance;
        return instance;
    }

    QtMessageHandler m_previous = nullptr;
};
