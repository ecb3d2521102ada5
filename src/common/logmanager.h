#pragma once

#include "common/logger.h"

#include <QString>
#include <QtLogging>

// Owns the process's one logger and routes Qt's messages of every thread to it.
class LogManager final {
public:
    // Opens the log file and installs the handler; from then on messages go to
    // the file only.
    static void init(const QString& path);
    static void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static Logger logger;
};
