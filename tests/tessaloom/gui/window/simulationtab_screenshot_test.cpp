// Pictures of the simulation tab, its jobs and the video tab, for people to look at.
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/dialogs/dialogsettings.h"
#include "tessaloom/gui/panels/screenshotaction.h"
#include "tessaloom/gui/panels/simulationvideoaction.h"
#include "tessaloom/gui/panels/videotabwidget.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "tessaloom/actions/fakeofflinerender.h"

#include "render/qtdisplay.h"
#include "video/videoreader.h"

#include "common/gui/simpledialog.h"
#include "common/gui/themeutils.h"
#include "common/sessionproperties.h"
#include "common/statuscontroller.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"
#include "support/windowshot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {
class SimulationTabScreenshot : public WindowFixture {
protected:
    void SetUp() override {
        if (!WindowShot::enabled())
            GTEST_SKIP() << WindowShot::skipReason().toStdString();
        WindowFixture::SetUp();
        SessionSettings& settings = *SessionSettings::instance();
        settings.setValue(SessionProperties::Options::ONLINE_SAMPLES, 4);
        settings.setValue(SessionProperties::Options::OFFLINE_SAMPLES, 8);
        settings.setValue(SessionProperties::Options::DENOISER_ENABLED, false);
    }
    // Waits until the live view reports its render complete.
    static void waitForLiveRender(TessaloomWindow& window) {
        auto* display = window.findChild<QtDisplay*>("simulationDisplay");
        auto complete = std::make_shared<bool>(false);
        QObject::connect(
            display->statusController().get(), &StatusController::status, display,
            [complete](const Status& status) { *complete = *complete || status.getValue() == 100; });
        ASSERT_TRUE(waitUntil([&] { return *complete; }, 60000)) << "waiting for the live render to complete";
        QTest::qWait(300);
    }
    static SimpleDialog* progressWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SimpleDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
};
} // namespace

TEST_F(SimulationTabScreenshot, LiveViewBothWaysAndItsScreenshots) {
    DialogSettings settings;
    for (const auto& [theme, suffix] : {std::pair{Light, "-light"}, std::pair{Dark, "-dark"}}) {
        ThemeUtils::setTheme(theme);
        for (const LensOrientationData* orientation :
             {&LensOrientationData::VERTICAL, &LensOrientationData::HORIZONTAL}) {
            SimulationProject simulation(*orientation);
            TessaloomWindow window{QString{}};
            window.setModel(simulation.project);
            window.resize(1280, 800);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.findChild<QAction*>("simulateAction")->trigger();
            waitForLiveRender(window);
            const QString lenses = orientation == &LensOrientationData::VERTICAL ? "vertical" : "horizontal";
            EXPECT_FALSE(WindowShot::save(&window, "simulation-" + lenses + suffix).isEmpty());
            if (theme != Light || orientation != &LensOrientationData::VERTICAL)
                continue;

            // The screenshots themselves, single and colour anaglyph, as the job writes them.
            auto* screenshot = window.findChild<ScreenshotAction*>("screenshotAction");
            simulation.project->simulation()->screenshot()->setSize(SizeData("480", "360"));
            for (const auto& [type, name] : {std::pair{&ImageRenderingType::SINGLE_IMAGE, "single"},
                                             std::pair{&ImageRenderingType::COLOR_ANAGLYPH, "anaglyph"}}) {
                simulation.project->simulation()->screenshot()->setRenderingType(*type);
                const QString file =
                    QDir(WindowShot::folder()).filePath(QString("simulation-screenshot-%1.png").arg(name));
                QFile::remove(file);
                screenshot->createScreenshot(file);
                EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
                    << "waiting for the running jobs to end";
                EXPECT_TRUE(QFile::exists(file));
            }
        }
    }
    ThemeUtils::setTheme(Light);
}

TEST_F(SimulationTabScreenshot, VideoProgressSplitTabAndLoadError) {
    DialogSettings settings;
    SimulationProject simulation;
    TessaloomWindow window{QString{}};
    window.setModel(simulation.project);
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The two-bar progress window of a video, held in its third frame.
    auto record = std::make_shared<FakeOfflineRender::Record>();
    auto gate = std::make_shared<std::atomic<bool>>(false);
    record->innerValues = {0, 40};
    record->image = [gate](int call) {
        for (int waited = 0; call == 2 && !*gate && waited < 30000; waited += 5)
            QThread::msleep(5);
        return FakeOfflineRender::Record::flat(Qt::gray);
    };
    auto* video = window.findChild<SimulationVideoAction*>("simulationVideoAction");
    video->setRenderFactory(FakeOfflineRender::factory(record));
    simulation.project->simulation()->simulationVideo()->setFormat(VideoFormat::PNG_SEQUENCE);
    simulation.project->simulation()->simulationVideo()->setResolution(VideoResolution::RES_360P);
    video->createVideo(simulation.path("sweep.png"), VideoParams(-0.2, 0.02, 20));
    EXPECT_TRUE(waitUntil([] { return progressWindow() != nullptr; }, 10000))
        << "waiting for the progress window";
    QTest::qWait(500);
    EXPECT_FALSE(WindowShot::save(progressWindow(), "video-progress").isEmpty());
    *gate = true;
    EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 30000))
        << "waiting for the running jobs to end";

    // Two sequences side by side: the generated one and a rendered sweep of coloured frames.
    auto* tab = window.findChild<VideoTabWidget*>("videoTab");
    EXPECT_TRUE(waitUntilEqual([&] { return tab->frames1().size(); }, 20u, 10000))
        << "waiting for the video's frames";
    QStringList second;
    for (int i = 0; i < 12; ++i) {
        QImage frame(640, 360, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv(i * 30, 160, 220));
        second << simulation.path(QString("other_%1.png").arg(i, 3, 10, QChar('0')));
        frame.save(second.back());
    }
    tab->loadFiles(2, second);
    EXPECT_TRUE(waitUntilEqual([&] { return tab->frames2().size(); }, 12u, 10000))
        << "waiting for the second sequence";
    tab->verticalSplitAction()->trigger();
    QTest::qWait(300);
    EXPECT_FALSE(WindowShot::save(&window, "video-tab-vertical-split").isEmpty());
    tab->horizontalSplitAction()->trigger();
    QTest::qWait(300);
    EXPECT_FALSE(WindowShot::save(&window, "video-tab-horizontal-split").isEmpty());

    QFile text(simulation.path("broken.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    ModalHelper modal;
    // On a loaded machine the loading window may show before the error does.
    modal.leaveAlone("Loading video").answer([](QWidget* box) {
        EXPECT_FALSE(WindowShot::save(box, "video-load-error").isEmpty());
        ModalHelper::clickButton(box, "OK");
    });
    tab->startLoad(2, [path = simulation.path("broken.png")](std::shared_ptr<StatusController> controller) {
        return VideoReader::readImageSequence({path}, std::move(controller));
    });
    EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 10000)) << "waiting for the load error";
}
