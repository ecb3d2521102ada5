/*
 * Diverts Qt's process-wide message handler into a list. The handler is a static function and
 * finds the living log through a static pointer, so only one log may exist at a time. Appending
 * and reading share one mutex, and the destructor puts the earlier handler back.
 */
#pragma once

// Collects the Qt log lines written while it lives.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <QtGlobal>

class MessageLog {
public:
    MessageLog() {
        // Set before the handler is installed, so that the first message already finds its log.
        instance() = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog() {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }

    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString& text) const {
        // lines() returns a copy, so the mutex is not held during the search.
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static MessageLog*& instance() {
        static MessageLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (MessageLog* log = instance()) {
            QMutexLocker lock(&log->m_mutex);
            log->m_lines << message;
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
