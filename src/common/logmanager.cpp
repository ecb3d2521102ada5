#include "common/logmanager.h"

Logger LogManager::logger;

void LogManager::init(const QString& path) {
    logger.setLogFile(path);
    qInstallMessageHandler(&LogManager::logMessageHandler);
}

void LogManager::logMessageHandler(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message) {
    logger.writeLog(type, context, message);
}
