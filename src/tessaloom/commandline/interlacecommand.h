#pragma once

#include "tessaloom/command.h"

#include <QObject>
#include <QStringList>

class InterlacerWorkerPayload;
class QCommandLineParser;

// The command-line interlacer: reads a folder of views and writes one
// interlaced PNG, without a window or event loop.
//
// Exit codes: 0 when the print was written, 1 for a rejected option, 2 when
// the job failed or was interrupted (its message goes to the error stream).
class InterlaceCommand final : public QObject, public Command {
    Q_OBJECT
public:
    int execute(int argc, char** argv) override;

    static InterlacerWorkerPayload parseArguments(const QStringList& arguments);
    [[noreturn]] static void showError(QCommandLineParser& parser, const QString& message);
    [[noreturn]] static void showHelp(QCommandLineParser& parser);
};
