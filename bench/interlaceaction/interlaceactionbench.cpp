// Times the windowed interlace action on the shipped example (12 views, 8 x 10 in
// at 600 ppi behind a 60 lpi sheet): from the Interlace click to the progress
// dialog closing, and from the answered save dialog to the close. For comparison
// it times the command-line interlacer on the same views and settings (as a
// process, and its job alone in this process), and it
// reports the longest the GUI thread went without serving its event loop while
// the job ran.
//
//   interlaceaction_bench [--views DIR] [--runs R]
//
// DIR defaults to out/example/views; when it does not exist the example views are
// rendered there first (examples/make-views.py).

#include "tessaloom/actions/createinterlacedimageaction.h"

#include "common/config.h"
#include "common/gui/simpledialog.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "interlacer/imagelibrary.h"
#include "interlacer/interlacerworker.h"
#include "interlacer/interlacerworkerpayload.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct WindowedRun {
    double fromClick = 0;     // ms, the save dialog included
    double fromSave = 0;      // ms, from the answered save dialog
    double longestStall = 0;  // ms between two turns of the GUI event loop
};

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

bool ensureViews(const QString& folder) {
    if (QDir(folder).exists())
        return true;
    std::printf("rendering the example views into %s ...\n", qPrintable(folder));
    std::fflush(stdout);
    const QString partial = folder + ".partial";
    QDir(partial).removeRecursively();
    QProcess render;
    render.start("python3", {QStringLiteral(TESSALOOM_SOURCE_DIR) + "/examples/make-views.py", partial});
    return render.waitForFinished(-1) && render.exitCode() == 0 && QDir().rename(partial, folder);
}

std::shared_ptr<ProjectData> exampleProject(const QString& folder) {
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    PrintData& print = *project->print();
    print.setOpticalPitch("60");
    print.setHorizontalResolution("600");
    print.setVerticalResolution("600");
    print.setWidth("8");
    print.setHeight("10");
    // The command line's --ts 5, read as the window's slider reads it.
    print.image()->setTransitionCurveWeight("0.5");
    for (const QFileInfo& view : QDir(folder).entryInfoList({"*.png"}, QDir::Files, QDir::Name)) {
        auto file = std::make_shared<FileData>();
        file->setFilePath(view.absoluteFilePath());
        file->setFileName(view.fileName());
        print.image()->files()->append(file);
    }
    return project;
}

WindowedRun runWindowed(CreateInterlacedImageAction& action, QWidget& window, const QString& output) {
    WindowedRun run;
    QElapsedTimer clock;
    qint64 saved = 0;
    // Answers the save dialog as soon as it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(output);
        saved = clock.nsecsElapsed();
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(1);

    clock.start();
    action.trigger();
    QPointer<SimpleDialog> progress = window.findChild<SimpleDialog*>();
    qint64 lastTurn = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    heartbeat.start(2);
    QEventLoop loop;
    if (progress) {
        QObject::connect(progress, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const qint64 closed = clock.nsecsElapsed();
    run.fromClick = closed / 1e6;
    run.fromSave = (closed - saved) / 1e6;
    run.longestStall = longest / 1e6;
    return run;
}

double runCommandLine(const QString& views, const QString& output) {
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(TESSALOOM_EXECUTABLE,
                  {"--cmd", "interlace", "-i",  views,  "-o",     output, "--force",  "--op",
                   "60",    "--hr",      "600", "--vr", "600",    "--lo", "vertical", "--iw",
                   "8",     "--ih",      "10",  "-m",   "inside", "--ts", "5"});
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        std::fprintf(stderr, "command line failed: %s\n", process.readAllStandardError().constData());
    return clock.nsecsElapsed() / 1e6;
}

// The job alone, as the command line runs it, without its process start.
double runWorker(const ProjectData& project, const QString& output) {
    QElapsedTimer clock;
    clock.start();
    InterlacerWorker worker(CreateInterlacedImageAction::createPayload(project, output, true));
    QtConcurrent::run(QThreadPool::globalInstance(), &InterlacerWorker::start, &worker).waitForFinished();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"views", "Folder of the views.", "dir", "out/example/views"});
    parser.addOption({"runs", "Runs of each.", "count", "3"});
    parser.process(app);
    const QString views = QFileInfo(parser.value("views")).absoluteFilePath();
    const int runs = std::max(1, parser.value("runs").toInt());
    if (!ensureViews(views)) {
        std::fprintf(stderr, "cannot render the example views\n");
        return 1;
    }

    QTemporaryDir folder;
    Config::setSettingsFile(folder.filePath("settings.ini"));
    SessionSettings::init(Config::getSettingsFile());
    SessionSettings::instance()->setValue(SessionProperties::Options::AUTO_LOAD_INTERLACED_IMAGE, true);
    // The command line keeps the views' height too (they are already the page's height).
    SessionSettings::instance()->setValue(SessionProperties::Options::INTERLACER_TO_KEEP_HEIGHT, true);
    ImageLibrary::initialize();

    QWidget window;
    CreateInterlacedImageAction action(&window);
    const std::shared_ptr<ProjectData> project = exampleProject(views);
    action.setModel(project);
    std::printf("%lld views, 8 x 10 in at 600 ppi, 60 lpi; %d runs each, medians\n",
                static_cast<long long>(project->print()->image()->files()->size()), runs);

    std::vector<double> fromClick, fromSave, stalls, commandLine, job;
    for (int i = 0; i < runs; ++i) {
        const WindowedRun run =
            runWindowed(action, window, folder.filePath(QString("windowed-%1.png").arg(i)));
        fromClick.push_back(run.fromClick);
        fromSave.push_back(run.fromSave);
        stalls.push_back(run.longestStall);
        commandLine.push_back(runCommandLine(views, folder.filePath(QString("command-%1.png").arg(i))));
        job.push_back(runWorker(*project, folder.filePath(QString("job-%1.png").arg(i))));
    }
    const QImage mine(folder.filePath("windowed-0.png")), theirs(folder.filePath("command-0.png"));
    std::printf("prints: %d x %d, same pixels as the command line's: %s\n", mine.width(), mine.height(),
                !mine.isNull() && mine == theirs ? "yes" : "NO");
    const double windowed = median(fromSave), reference = median(commandLine);
    std::printf("windowed, click to dialog closed:      %8.1f ms\n", median(fromClick));
    std::printf("windowed, save answered to closed:     %8.1f ms\n", windowed);
    std::printf("command line (process, whole run):     %8.1f ms\n", reference);
    std::printf("the same job in this process:          %8.1f ms\n", median(job));
    std::printf("windowed / command line:               %8.2f\n", reference > 0 ? windowed / reference : 0.0);
    std::printf("windowed / the job alone:              %8.2f\n", windowed / std::max(1e-9, median(job)));
    std::printf("longest GUI-thread stall while running: %7.1f ms (worst run %.1f ms)\n", median(stalls),
                *std::ranges::max_element(stalls));
    return 0;
}
