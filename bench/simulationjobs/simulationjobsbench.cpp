// Figures of the simulation's offline jobs on an 8 x 10 in print at 300 ppi behind a 60 lpi
// sheet seen from 20 in: a 1920 x 1080 screenshot at 20 samples, denoised, and the automatic
// 720p WebM sweep over an angle of view of 30 degrees (two frames a degree), with the shares
// of rendering, denoising and encoding. Arguments: [screenshot samples] [video samples].

#include "tessaloom/actions/fileimageofflinerender.h"
#include "tessaloom/actions/screenshotworker.h"
#include "tessaloom/actions/simulationsceneparameters.h"
#include "tessaloom/actions/simulationvideofiles.h"
#include "tessaloom/actions/simulationvideoworker.h"
#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"

#include "render/cameracontroller.h"
#include "video/videoencoder.h"

#include "data/projectdata.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/statuscontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {
QTextStream out(stdout);

// Times the calls that pass through it.
struct Clock {
    double render = 0;
    double denoise = 0;
    double encode = 0;
    int renders = 0;
};

class TimedRender final : public OfflineRender {
public:
    TimedRender(std::unique_ptr<OfflineRender> inner, Clock& clock)
        : m_inner(std::move(inner))
        , m_clock(clock) {}
    void setStatusController(std::shared_ptr<StatusController> controller) override {
        m_inner->setStatusController(std::move(controller));
    }
    QImage render(int width, int height) override {
        QElapsedTimer timer;
        timer.start();
        QImage image = m_inner->render(width, height);
        m_clock.render += timer.nsecsElapsed() / 1e9;
        ++m_clock.renders;
        return image;
    }
    QImage denoise(const QImage& image) override {
        QElapsedTimer timer;
        timer.start();
        QImage result = m_inner->denoise(image);
        m_clock.denoise += timer.nsecsElapsed() / 1e9;
        return result;
    }
    std::shared_ptr<CameraController> cameraController() const override {
        return m_inner->cameraController();
    }

private:
    std::unique_ptr<OfflineRender> m_inner;
    Clock& m_clock;
};

class TimedEncoder final : public VideoEncoder {
public:
    TimedEncoder(std::unique_ptr<VideoEncoder> inner, Clock& clock)
        : m_inner(std::move(inner))
        , m_clock(clock) {}
    void begin() override {
        timed([this] { m_inner->begin(); });
    }
    void addFrame(const QImage& frame) override {
        timed([&] { m_inner->addFrame(frame); });
    }
    void end() override {
        timed([this] { m_inner->end(); });
    }

private:
    template <typename F>
    void timed(F f) {
        QElapsedTimer timer;
        timer.start();
        f();
        m_clock.encode += timer.nsecsElapsed() / 1e9;
    }
    std::unique_ptr<VideoEncoder> m_inner;
    Clock& m_clock;
};

// Two views of stripes interlaced at the pitch: the lenses show one or the other.
QString writeInterlacedPrint(const QString& folder) {
    const int ppi = 300;
    QImage image(8 * ppi, 10 * ppi, QImage::Format_RGB32);
    const double cell = ppi / 60.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool second = std::fmod(x, cell) >= cell / 2;
            const bool band = second ? (y / 150) % 2 : (x / 150) % 2;
            image.setPixel(x, y, band ? qRgb(200, 60, 40) : qRgb(40, 60 + 100 * second, 140));
        }
    const QString path = folder + "/print.png";
    image.save(path);
    return path;
}

std::shared_ptr<ProjectData> project(const QString& image) {
    auto project = std::make_shared<ProjectData>();
    PrintData& print = *project->print();
    print.setOpticalPitch("60");
    print.setHorizontalResolution("300");
    print.setVerticalResolution("300");
    print.setWidth("8");
    print.setHeight("10");
    SimulationData& simulation = *project->simulation();
    simulation.setInterlacingDistance("20");
    simulation.setAngleOfView("30");
    simulation.setInputImageFileName(image);
    simulation.simulationVideo()->setFormat(VideoFormat::WEBM);
    simulation.simulationVideo()->setResolution(VideoResolution::RES_720P);
    return project;
}

void shares(const Clock& clock, double total) {
    const auto share = [total](double part) { return QString::number(100.0 * part / total, 'f', 1) + " %"; };
    out << "  render  " << QString::number(clock.render, 'f', 2) << " s (" << share(clock.render) << ", "
        << clock.renders << " renders)\n"
        << "  denoise " << QString::number(clock.denoise, 'f', 2) << " s (" << share(clock.denoise) << ")\n"
        << "  encode  " << QString::number(clock.encode, 'f', 2) << " s (" << share(clock.encode) << ")\n";
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const unsigned short screenshotSamples = argc > 1 ? static_cast<unsigned short>(atoi(argv[1])) : 20;
    const unsigned short videoSamples = argc > 2 ? static_cast<unsigned short>(atoi(argv[2])) : 20;
    QTemporaryDir folder;
    SessionSettings::init(folder.filePath("settings.ini"));
    for (const auto& [key, value] : SessionProperties::Options::startValues())
        SessionSettings::instance()->setValue(key, value);
    const std::shared_ptr<ProjectData> simulation = project(writeInterlacedPrint(folder.path()));
    const SimulationSceneParameters scene = SimulationSceneParameters::fromProject(*simulation);
    out << "Threads: " << QThread::idealThreadCount() << "\n";

    {
        Clock clock;
        auto render = std::make_unique<TimedRender>(
            FileImageOfflineRender::create(scene.createFactory(), screenshotSamples), clock);
        render->cameraController()->rotate(0.0f, scene.rotationAxis());
        ScreenshotWorker worker(std::move(render), folder.filePath("shot.png"), 1920, 1080,
                                ImageRenderingType::SINGLE_IMAGE);
        worker.setDenoiserEnabled(true);
        QElapsedTimer timer;
        timer.start();
        worker.onStarted();
        const double total = timer.nsecsElapsed() / 1e9;
        out << "Screenshot 1920 x 1080, " << screenshotSamples
            << " samples, denoised: " << QString::number(total, 'f', 2) << " s ("
            << QFileInfo(folder.filePath("shot.png")).size() / 1024 << " KiB PNG)\n";
        shares(clock, total);
        out.flush();
    }
    {
        Clock clock;
        const VideoParams sweep = SimulationVideoViewModel(simulation).videoParams();
        auto render = std::make_unique<TimedRender>(
            FileImageOfflineRender::create(scene.createFactory(), videoSamples), clock);
        render->cameraController()->rotate(0.0f, scene.rotationAxis());
        const QString path = folder.filePath("sweep.webm");
        auto encoder = std::make_unique<TimedEncoder>(
            SimulationVideoFiles::createEncoder(VideoFormat::WEBM, path, 1280, 720, true,
                                                folder.filePath("encoder")),
            clock);
        SimulationVideoWorker worker(std::move(render), std::move(encoder), sweep.startAngle(),
                                     sweep.angleIncrement(), static_cast<unsigned>(sweep.frames()), 0.1, 1280,
                                     720, ImageRenderingType::SINGLE_IMAGE, false, path);
        worker.setDenoiserEnabled(true);
        QElapsedTimer timer;
        timer.start();
        worker.onStarted();
        const double total = timer.nsecsElapsed() / 1e9;
        out << "Video 720p WebM, " << sweep.frames() << " frames (back and forth), " << videoSamples
            << " samples, denoised: " << QString::number(total, 'f', 1) << " s, "
            << QString::number(total / std::max(1, sweep.frames()), 'f', 2) << " s a frame ("
            << QFileInfo(path).size() / 1024 << " KiB)\n";
        shares(clock, total);
    }
    return 0;
}
