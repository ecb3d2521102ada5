// Times the refocus precompute and export over 12 photographs of 4000 x 3000 with
// the red-channel stand-in model, against the same work done one view after the
// other, and reports each run's peak memory (each run in a process of its own).

#include "tessaloom/actions/bokehexportaction.h"
#include "tessaloom/actions/bokehprecomputeaction.h"
#include "tessaloom/actions/bokehprocessor.h"
#include "tessaloom/actions/runningjobs.h"

#include "common/config.h"
#include "common/sessionsettings.h"
#include "data/dataserializer.h"
#include "data/filesdata.h"
#include "data/projectdata.h"
#include "depth/depthestimatorservice.h"
#include "depth/testmodels.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int VIEWS = 12;
const QSize PHOTO(4000, 3000);

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void writePhotos(const QString& folder) {
    QRandomGenerator random(3);
    for (int i = 0; i < VIEWS; ++i) {
        QImage image(PHOTO, QImage::Format_RGB32);
        for (int y = 0; y < PHOTO.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < PHOTO.width(); ++x)
                line[x] = qRgb(x * 255 / PHOTO.width(), int(random.bounded(256)), (y + i * 50) % 256);
        }
        image.save(QDir(folder).filePath(QString("view-%1.jpg").arg(i, 2, 10, QChar('0'))), "JPEG", 90);
    }
}

std::shared_ptr<ProjectData> project(const QString& folder) {
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    for (int i = 0; i < VIEWS; ++i) {
        const QString name = QString("view-%1.jpg").arg(i, 2, 10, QChar('0'));
        auto file = std::make_shared<FileData>();
        file->setFilePath(QDir(folder).filePath(name));
        file->setFileName(name);
        project->print()->image()->files()->append(file);
    }
    project->bokeh()->setBlurAmount("8");
    project->bokeh()->setFocusPoint(Position2DData("0.3", "0.5"));
    return project;
}

void waitForJobs() {
    while (RunningJobs::instance().count() > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

// Accepts the folder dialog with the output folder.
void answerFolderDialog(const QString& folder) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
            edit->setText(folder);
        static_cast<QDialog*>(dialog)->accept();
        timer->deleteLater();
    });
    timer->start(20);
}

// One view after the other through the same pipeline, the way a single toggle would.
void oneByOne(const ProjectData& project, QSize size, const QString& output) {
    for (const auto& file : *project.print()->image()->files()) {
        auto controller = std::make_shared<StatusController>();
        BokehProcessor::Futures futures = BokehProcessor(controller, {0.3, 0.5}, 8.0f).run(file, size);
        futures.depthFuture.waitForFinished();
        const BokehProcessor::Outcome refocused = futures.bokehFuture.result();
        if (refocused && !output.isEmpty())
            refocused->image.save(QDir(output).filePath("focus-" + file->fileName()), "JPEG", 90);
    }
}

int runPhase(const QString& phase, const QString& folder) {
    QDir::setCurrent(folder);
    Config::setSettingsFile(QDir(folder).filePath("settings.ini"));
    SessionSettings::init(Config::getSettingsFile());
    const std::shared_ptr<ProjectData> views = project(QDir(folder).filePath("photos"));
    const std::shared_ptr<FilesData> files = views->print()->image()->files();
    const QString output = QDir(folder).filePath("out-" + phase);
    QDir(folder).mkpath("out-" + phase);
    // Load the model first, so that no run pays for it.
    DepthEstimatorService::instance()->getEstimator();

    QWidget window;
    QElapsedTimer clock;
    clock.start();
    if (phase == "precompute") {
        BokehPrecomputeAction action(files, &window);
        action.setProject(views);
        action.trigger();
        waitForJobs();
    } else if (phase == "export") {
        BokehExportAction action(files, &window);
        action.setProject(views);
        answerFolderDialog(output);
        action.trigger();
        waitForJobs();
    } else if (phase == "one-by-one-precompute") {
        oneByOne(*views, QSize(2000, 2000), {});
    } else {
        oneByOne(*views, QSize(-1, -1), output);
    }
    const double seconds = clock.elapsed() / 1000.0;
    int done = 0;
    for (const auto& file : *files)
        done += file->isBokehImageGenerated() ? 1 : 0;
    std::printf("%s %.2f %.0f %d\n", qPrintable(phase), seconds, peakMegabytes(), done);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    if (argc == 3)
        return runPhase(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    QDir(folder.path()).mkpath("models");
    QDir(folder.path()).mkpath("photos");
    if (!TestModels::write(
            "good",
            QDir(folder.path()).filePath(QString("models/") + DepthEstimatorService::MODEL_FILE_NAME))) {
        std::fprintf(stderr, "could not write the stand-in model (python3-onnx)\n");
        return 1;
    }
    writePhotos(QDir(folder.path()).filePath("photos"));
    std::printf("Refocus batches over %d views of %d x %d, stand-in model, %d logical processors\n", VIEWS,
                PHOTO.width(), PHOTO.height(), QThread::idealThreadCount());
    std::printf("%-24s %10s %14s %8s\n", "run", "seconds", "peak MB", "views");
    for (const char* phase : {"precompute", "one-by-one-precompute", "export", "one-by-one-export"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::SeparateChannels);
        run.start(QCoreApplication::applicationFilePath(), {phase, folder.path()});
        run.waitForFinished(-1);
        QString line;
        for (const QString& candidate : QString::fromLocal8Bit(run.readAllStandardOutput()).split('\n'))
            if (candidate.startsWith(phase))
                line = candidate;
        const QStringList parts = line.split(' ');
        if (parts.size() < 4) {
            std::printf("%-24s failed\n", phase);
            continue;
        }
        std::printf("%-24s %10s %14s %8s\n", phase, qPrintable(parts[1]), qPrintable(parts[2]),
                    qPrintable(parts[3]));
    }
    return 0;
}
