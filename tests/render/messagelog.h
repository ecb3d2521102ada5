/*
 * Turns Qt's log output into text lines that a test can compare, by replacing the process-wide
 * message handler for the lifetime of an object.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtLogging>

// Collects every Qt message while it lives; one at a time per process.
class MessageLog {
public:
    MessageLog() { m_previous = qInstallMessageHandler(&MessageLog::handle); }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // The list outlives the object, so clear it before checking.
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        lines() << QString("%1 %2").arg(type == QtCriticalMsg ? "critical" : "other", message);
    }

    QtMessageHandler m_previous;
};
