#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QTextStream>
#include <QTime>
#include <QtLogging>

#include <memory>

// Writes one line per Qt message to the log file. The mutex is held while a
// line is formatted and written, so lines of different threads never mix.
class Logger final {
public:
    Logger() = default;
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Starts a fresh file at the path (an earlier file there is removed);
    // a file that cannot be opened is a fatal error.
    void setLogFile(const QString& path);
    // Writes the line and flushes it; after a fatal message the program aborts.
    void writeLog(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // "<time> <Level>: <message> (<file>:<line>, <function>)", without the line end.
    static QString formatLine(QtMsgType type, const QTime& time, const QMessageLogContext& context,
                              const QString& message);

private:
    void release();

    QMutex m_mutex;
    std::unique_ptr<QTextStream> m_stream;
    std::unique_ptr<QFile> m_file;
};
