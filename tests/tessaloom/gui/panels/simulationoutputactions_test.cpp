#include "tessaloom/gui/panels/screenshotaction.h"
#include "tessaloom/gui/panels/simulationvideoaction.h"

#include "tessaloom/actions/fakeofflinerender.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/dialogs/screenshotwidget.h"
#include "tessaloom/gui/dialogs/simulationvideowidget.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "support/modalhelper.h"

#include "render/simulationmediator.h"

#include "common/gui/simpledialog.h"
#include "common/sessionproperties.h"
#include "common/statuscontroller.h"
#include "common/temporarydir.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QThread>

#include <cmath>

namespace {
// Counts the hub's pauses and resumes.
struct HubRecord {
    explicit HubRecord(const std::shared_ptr<SimulationMediator>& hub) {
        connection = QObject::connect(hub.get(), &SimulationMediator::pause, hub.get(),
                                      [this](bool paused) { ++(paused ? pauses : resumes); });
    }
    ~HubRecord() { QObject::disconnect(connection); }
    HubRecord(const HubRecord&) = delete;
    HubRecord& operator=(const HubRecord&) = delete;
    int pauses = 0;
    int resumes = 0;
    QMetaObject::Connection connection;
};

class SimulationOutputActionsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        SessionSettings::instance()->setValue(SessionProperties::Options::OFFLINE_SAMPLES, 3);
        SessionSettings::instance()->setValue(SessionProperties::Options::DENOISER_ENABLED, false);
        SessionSettings::instance()->setValue(SessionProperties::Options::AUTO_LOAD_VIDEO, true);
        simulation.project->simulation()->screenshot()->setSize(SizeData("40", "30"));
        simulation.project->simulation()->simulationVideo()->setFormat(VideoFormat::PNG_SEQUENCE);
        simulation.project->simulation()->simulationVideo()->setResolution(VideoResolution::RES_360P);
        parent.show();
    }
    static void waitForJobs() {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 20000))
            << "waiting for the running jobs to end";
    }
    static SimpleDialog* progressWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SimpleDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    QWidget parent;
    SimulationProject simulation;
    std::shared_ptr<SimulationMediator> hub = std::make_shared<SimulationMediator>();
    std::shared_ptr<FakeOfflineRender::Record> record = std::make_shared<FakeOfflineRender::Record>();
};
} // namespace

TEST_F(SimulationOutputActionsTest, ScreenshotCopiesTheLivePose) {
    FakeOfflineRender live(std::make_shared<FakeOfflineRender::Record>());
    live.cameraController()->zoomTo(1.5f);
    live.cameraController()->rotate(0.2f, CameraController::X);
    live.cameraController()->panTo(0.3f, -0.1f);
    auto samples = std::make_shared<int>(0);
    ScreenshotAction action(&parent);
    action.setModel(simulation.project);
    action.setSimulationMediator(hub);
    action.setCameraController(live.cameraController());
    action.setRenderFactory(FakeOfflineRender::factory(record, samples));

    action.createScreenshot(simulation.path("shot.png"));
    // Later moves of the live view do not reach the job.
    live.cameraController()->rotate(0.5f, CameraController::Y);
    waitForJobs();
    ASSERT_EQ(record->renders.size(), 1);
    EXPECT_FLOAT_EQ(record->renders[0].zoom, 1.5f);
    EXPECT_FLOAT_EQ(record->renders[0].rotation, 0.2f);
    EXPECT_EQ(record->renders[0].axis, CameraController::X);
    EXPECT_FLOAT_EQ(record->renders[0].panX, 0.3f);
    EXPECT_FLOAT_EQ(record->renders[0].panY, -0.1f);
    EXPECT_EQ(record->renders[0].size, QSize(40, 30));
    EXPECT_EQ(*samples, 3);
    EXPECT_EQ(QImageReader(simulation.path("shot.png")).size(), QSize(40, 30));
}

// Each job pauses the live render once and resumes it once, however it ends.
TEST_F(SimulationOutputActionsTest, EveryJobPausesAndResumesTheLiveRenderOnce) {
    const struct {
        const char* name;
        bool cancel;
        bool noImage;
        bool closeWindow;
        const char* box; // the failure shown, if any
    } cases[] = {
        {"completed", false, false, false, nullptr},
        {"cancelled", true, false, false, nullptr},
        {"failed", false, true, false, "Rendering failed"},
        {"progress window closed", false, false, true, nullptr},
    };
    for (const auto& c : cases) {
        for (bool video : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (video ? ", video" : ", screenshot"));
            auto jobRecord = std::make_shared<FakeOfflineRender::Record>();
            auto gate = std::make_shared<std::atomic<bool>>(!c.closeWindow && !c.cancel);
            jobRecord->image = [gate](int) {
                while (!*gate)
                    QThread::msleep(5);
                return FakeOfflineRender::Record::flat(Qt::gray);
            };
            if (c.noImage)
                jobRecord->nullRenders = {0};
            const HubRecord pauses(hub);
            ModalHelper modal;
            // The progress window shows or not before the failure, as the machine's load has it.
            modal.leaveAlone("Generating screenshot").leaveAlone("Generating video");
            if (c.box)
                modal.pressButton("OK");
            ScreenshotAction screenshot(&parent);
            SimulationVideoAction videoAction(&parent);
            screenshot.setModel(simulation.project);
            videoAction.setModel(simulation.project);
            screenshot.setSimulationMediator(hub);
            videoAction.setSimulationMediator(hub);
            screenshot.setRenderFactory(FakeOfflineRender::factory(jobRecord));
            videoAction.setRenderFactory(FakeOfflineRender::factory(jobRecord));
            if (video)
                videoAction.createVideo(simulation.path("v.png"), VideoParams(-0.1, 0.1, 3));
            else
                screenshot.createScreenshot(simulation.path("s.png"));
            EXPECT_EQ(pauses.pauses, 1);
            if (c.cancel || c.closeWindow) {
                EXPECT_TRUE(waitUntil([] { return progressWindow() != nullptr; }, 10000))
                    << "waiting for the progress window";
                if (c.cancel)
                    RunningJobs::instance().interruptAll();
                else if (SimpleDialog* progress = progressWindow())
                    progress->close();
                *gate = true;
            }
            waitForJobs();
            EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 10000)) << "waiting for the answers";
            QueuedEvents::deliver(50);
            EXPECT_EQ(pauses.pauses, 1);
            EXPECT_EQ(pauses.resumes, 1);
            if (c.box) {
                EXPECT_EQ(modal.seen(0).title, "Error");
                EXPECT_EQ(modal.seen(0).text, c.box);
            }
            // Closing the progress window cancels the job as its Cancel button does.
            const bool written = !c.cancel && !c.closeWindow && !c.noImage;
            EXPECT_EQ(QFile::exists(simulation.path(video ? "v_001.png" : "s.png")), written);
            QFile::remove(simulation.path("s.png"));
            for (int n = 1; n <= 3; ++n)
                QFile::remove(simulation.path(QStringLiteral("v_%1.png").arg(n, 3, 10, QChar('0'))));
        }
    }
}

TEST_F(SimulationOutputActionsTest, RenderingTypeIsOfferedOnlyForVerticalLenses) {
    for (const LensOrientationData* orientation :
         {&LensOrientationData::VERTICAL, &LensOrientationData::HORIZONTAL}) {
        SCOPED_TRACE(orientation->name().toStdString());
        SimulationProject project(*orientation);
        const bool offered = orientation == &LensOrientationData::VERTICAL;
        ScreenshotAction screenshot(&parent);
        SimulationVideoAction videoAction(&parent);
        screenshot.setModel(project.project);
        videoAction.setModel(project.project);
        ModalHelper modal;
        const auto typeShown = [offered](QWidget* window) {
            auto* type = window->findChild<QComboBox*>("renderingTypeComboBox");
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(!type->isHidden(), offered);
            ModalHelper::closeWindow(window);
        };
        modal.answer(typeShown).answer(typeShown);
        EXPECT_FALSE(screenshot.displayDataInputDialog());
        EXPECT_FALSE(videoAction.displayDataInputDialog());
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Simulation screenshot");
        EXPECT_EQ(modal.seen(1).title, "Simulation video");
    }
}

TEST_F(SimulationOutputActionsTest, InvalidInputsShowOneBoxAndStartNothing) {
    simulation.project->simulation()->setInputImageFileName("");
    simulation.project->simulation()->setAngleOfView("");
    const HubRecord pauses(hub);
    ScreenshotAction screenshot(&parent);
    SimulationVideoAction videoAction(&parent);
    for (QAction* action : std::initializer_list<QAction*>{&screenshot, &videoAction}) {
        screenshot.setModel(simulation.project);
        videoAction.setModel(simulation.project);
        ModalHelper modal;
        modal.pressButton("OK");
        action->trigger();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Error");
        EXPECT_EQ(modal.seen(0).text, "Angle of view is mandatory.\nNo interlaced image loaded.\n");
    }
    EXPECT_EQ(pauses.pauses, 0);
}

TEST_F(SimulationOutputActionsTest, VideoSweepsAboutTheAxisAlongTheLenses) {
    for (const LensOrientationData* orientation :
         {&LensOrientationData::VERTICAL, &LensOrientationData::HORIZONTAL}) {
        SCOPED_TRACE(orientation->name().toStdString());
        SimulationProject project(*orientation);
        project.project->simulation()->simulationVideo()->setRenderingType(
            ImageRenderingType::COLOR_ANAGLYPH);
        project.project->simulation()->simulationVideo()->setFormat(VideoFormat::PNG_SEQUENCE);
        auto jobRecord = std::make_shared<FakeOfflineRender::Record>();
        SimulationVideoAction videoAction(&parent);
        videoAction.setModel(project.project);
        videoAction.setRenderFactory(FakeOfflineRender::factory(jobRecord));
        std::vector<std::size_t> loaded;
        QThread* loadedOn = nullptr;
        QObject::connect(&videoAction, &SimulationVideoAction::videoLoaded, &videoAction,
                         [&](const std::vector<QImage>& frames) {
                             loaded.push_back(frames.size());
                             loadedOn = QThread::currentThread();
                         });
        videoAction.createVideo(project.path("sweep.png"), VideoParams(0.0, 0.1, 2));
        waitForJobs();
        ASSERT_TRUE(waitUntilEqual([&] { return loaded.size(); }, 1u, 10000))
            << "waiting for the video to load";
        EXPECT_EQ(loaded.front(), 2u);
        EXPECT_EQ(loadedOn, qApp->thread());
        ASSERT_EQ(jobRecord->renders.size(), 4);
        // Interlacing distance 20: eyes 2 atan(1.25 / 20) apart.
        const double half = std::atan(1.25 / 20);
        EXPECT_NEAR(jobRecord->renders[0].rotation, half, 1e-6);
        EXPECT_NEAR(jobRecord->renders[1].rotation, -half, 1e-6);
        const auto axis =
            orientation == &LensOrientationData::VERTICAL ? CameraController::Y : CameraController::X;
        for (const auto& render : jobRecord->renders)
            EXPECT_EQ(render.axis, axis);
        EXPECT_EQ(jobRecord->renders[0].size, QSize(1280, 720));
    }
}

// The name chosen in the save dialog becomes the video's path; files that the
// job would replace and the dialog did not ask about are asked about again.
TEST_F(SimulationOutputActionsTest, VideoPathsAndTheQuestionBeforeReplacing) {
    SimulationVideoAction videoAction(&parent);
    videoAction.setModel(simulation.project);
    SimulationVideoData& video = *simulation.project->simulation()->simulationVideo();

    video.setFormat(VideoFormat::WEBM);
    {
        ModalHelper modal;
        modal.typeFileName(simulation.path("my_clip"));
        EXPECT_EQ(videoAction.displayFileSelectionDialog(10), simulation.path("my_clip.webm"));
    }
    video.setFormat(VideoFormat::MP4);
    {
        ModalHelper modal;
        modal.typeFileName(simulation.path("CLIP.MP4"));
        EXPECT_EQ(videoAction.displayFileSelectionDialog(10), simulation.path("CLIP.MP4"));
    }
    video.setFormat(VideoFormat::PNG_SEQUENCE);
    for (const char* name : {"shot_001.png", "shot_002.png", "shot_007.png"}) {
        QFile file(simulation.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        // Picking shot_007.png, confirmed: the frames shot_001... would be replaced too.
        ModalHelper modal;
        modal.typeFileName(simulation.path("shot_007.png")).pressButton("Yes").pressButton("No");
        modal.typeFileName(simulation.path("fresh.png"));
        EXPECT_EQ(videoAction.displayFileSelectionDialog(3), simulation.path("fresh.png"));
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(1).title, "Confirm Save"); // the dialog's own question about shot_007.png
        EXPECT_EQ(modal.seen(2).title, "Confirm Save");
        EXPECT_EQ(modal.seen(2).text,
                  "The file \"shot_001.png\" already exists.\nDo you want to replace it?");
    }
    {
        ModalHelper modal;
        modal.typeFileName("Video_[###]");
        EXPECT_EQ(videoAction.displayFileSelectionDialog(3), simulation.path("Video.png"));
        EXPECT_EQ(modal.seen(0).folder, simulation.folder.path()); // remembered from the last choice
    }
}
