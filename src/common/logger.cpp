#include "common/logger.h"

#include <cstdlib>

namespace {
QString patternFor(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return QStringLiteral("%1 Debug: %2 (%3:%4, %5)");
    case QtInfoMsg: return QStringLiteral("%1 Info: %2 (%3:%4, %5)");
    case QtWarningMsg: return QStringLiteral("%1 Warning: %2 (%3:%4, %5)");
    case QtFatalMsg: return QStringLiteral("%1 Fatal: %2 (%3:%4, %5)");
    case QtCriticalMsg: break;
    }
    // Critical, and Qt's system messages, which share its value.
    return QStringLiteral("%1 Critical: %2 (%3:%4, %5)");
}
} // namespace

Logger::~Logger() { release(); }

void Logger::release() {
    // The stream writes into the file, so it goes first.
    m_stream.reset();
    m_file.reset();
}

void Logger::setLogFile(const QString& path) {
    bool opened = false;
    {
        QMutexLocker lock(&m_mutex);
        release();
        m_file = std::make_unique<QFile>(path);
        if (m_file->exists())
            m_file->remove();
        // Binary mode: lines end with a bare line feed.
        opened = m_file->open(QIODevice::WriteOnly);
        if (opened)
            m_stream = std::make_unique<QTextStream>(m_file.get());
    }
    // Outside the lock: an installed handler may route this message back here.
    if (!opened)
        qFatal("Could not create log file.");
}

QString Logger::formatLine(QtMsgType type, const QTime& time, const QMessageLogContext& context,
                           const QString& message) {
    return patternFor(type).arg(time.toString(Qt::TextDate), message, QString::fromUtf8(context.file),
                                QString::number(context.line), QString::fromUtf8(context.function));
}

void Logger::writeLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QMutexLocker lock(&m_mutex);
    if (m_stream) {
        *m_stream << formatLine(type, QTime::currentTime(), context, message) << '\n';
        m_stream->flush();
    }
    if (type == QtFatalMsg)
        std::abort();
}
