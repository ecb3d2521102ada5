#include "tessaloom/commandline/interlacecommand.h"

#include "tessaloom/commandutils.h"
#include "tessaloom/commandline/interlaceapplication.h"
#include "tessaloom/commandline/interlaceroptions.h"
#include "common/statuscontroller.h"
#include "common/terminationsignals.h"
#include "interlacer/imagelibrary.h"
#include "interlacer/interlacerworker.h"
#include "interlacer/interlacerworkerpayload.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QtConcurrent>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// What the job said about its end, gathered from the worker's own thread.
struct JobOutcome {
    QMutex mutex;
    bool imageSaved = false;
    QString error;
    Status last;
};

void printJobFailure(const JobOutcome& outcome) {
    QString text = outcome.error;
    if (text.isEmpty()) {
        text = outcome.last.getMessage();
        if (!outcome.last.getDescription().isEmpty())
            text += (text.isEmpty() ? "" : ": ") + outcome.last.getDescription();
    }
    if (text.isEmpty())
        text = QStringLiteral("No interlaced image was written.");
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void printInterrupted(const QString& output) {
    std::fprintf(stderr, "Interrupted: %s was not written\n", output.toLocal8Bit().constData());
}
} // namespace

int InterlaceCommand::execute(int argc, char** argv) {
    int count = argc;
    InterlaceApplication application(count, argv);
    if (!CommandUtils::homeDirSetup())
        qFatal("Cannot create application user directory!");

    const InterlacerWorkerPayload payload = parseArguments(QCoreApplication::arguments());
    // Initialises the image library, with its limits and silenced TIFF warnings.
    // Ctrl+C is the program's: it stops the job, which removes the library's cache files.
    ImageLibrary::initialize();

    auto controller = std::make_shared<StatusController>();
    InterlacerWorker worker(payload);
    worker.setSecondaryStatusController(controller);

    // No event loop runs here: the handlers are direct and run on the worker's thread.
    JobOutcome outcome;
    QObject::connect(&worker, &InterlacerWorker::imageSaved, [&outcome](const QString&) {
        QMutexLocker lock(&outcome.mutex);
        outcome.imageSaved = true;
    });
    QObject::connect(&worker, &InterlacerWorker::error, [&outcome](const QString& message) {
        QMutexLocker lock(&outcome.mutex);
        outcome.error = message;
    });
    QObject::connect(controller.get(), &StatusController::status, [&outcome](Status status) {
        QMutexLocker lock(&outcome.mutex);
        if (status.isTerminal())
            outcome.last = status;
    });

    // Ctrl+C, SIGTERM and SIGHUP cancel the job up to the moment its file
    // replaces the previous one; the event loop below delivers them.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, [controller](int) {
        std::fputs("Interrupting...\n", stderr);
        controller->interrupt();
    });

    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [&worker] { worker.start(); }));
    loop.exec();

    QMutexLocker lock(&outcome.mutex);
    if (outcome.imageSaved && outcome.last.getState() == Status::Completed)
        return 0;
    if (outcome.last.getState() == Status::Interrupted)
        printInterrupted(payload.outputFile());
    else
        printJobFailure(outcome);
    return 2;
}

InterlacerWorkerPayload InterlaceCommand::parseArguments(const QStringList& arguments) {
    InterlacerOptions options;
    return options.parse(arguments);
}

void InterlaceCommand::showError(QCommandLineParser& parser, const QString& message) {
    std::fputs(message.toLocal8Bit().constData(), stderr);
    std::fputs("\n\n", stderr);
    std::fputs(parser.helpText().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::exit(1);
}

void InterlaceCommand::showHelp(QCommandLineParser& parser) {
    std::fputs(parser.helpText().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::exit(1);
}
