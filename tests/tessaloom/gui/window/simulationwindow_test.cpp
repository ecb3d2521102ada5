// The simulation, its video and the video tab inside the real window, with the real renderer at one
// sample per pixel and no denoiser.
#include "tessaloom/gui/window/tessaloomwindow.h"

#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/panels/simulationrenderwidget.h"
#include "tessaloom/gui/panels/simulationvideoaction.h"
#include "tessaloom/gui/panels/videotabwidget.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"

#include "render/qtdisplay.h"

#include "common/gui/simpledialog.h"
#include "common/sessionproperties.h"
#include "common/temporarydir.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

namespace {
class SimulationWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        SessionSettings& settings = *SessionSettings::instance();
        settings.setValue(SessionProperties::Files::SYSTEM_TMP_DIR, path("tmp"));
        // Each test is a run of its own: an earlier test's folder is gone with its fixture.
        resetTemporaryDir();
        ASSERT_TRUE(TemporaryDir::init(settings).messages.isEmpty());
        settings.setValue(SessionProperties::Options::ONLINE_SAMPLES, 1);
        settings.setValue(SessionProperties::Options::OFFLINE_SAMPLES, 1);
        settings.setValue(SessionProperties::Options::DENOISER_ENABLED, false);
        settings.setValue(SessionProperties::Options::AUTO_LOAD_VIDEO, true);
        simulation.project->simulation()->simulationVideo()->setResolution(VideoResolution::RES_360P);
        simulation.project->setSaved(true);
        window.setModel(simulation.project);
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 30000))
            << "waiting for the running jobs to end";
        resetTemporaryDir();
        WindowFixture::TearDown();
    }
    static void resetTemporaryDir() {
        TemporaryDir::initialized = false;
        TemporaryDir::getInstance().reset();
    }
    template <typename T>
    T* child(const char* name) {
        auto* found = window.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static SimpleDialog* progressWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SimpleDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Folders the encoders left in the run's temporary folder.
    static QStringList encoderFolders() {
        return QDir(TemporaryDir::getPath({})).entryList({"encoder*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    SimulationProject simulation;
    TessaloomWindow window{QString{}};
};
} // namespace

TEST_F(SimulationWindowTest, SimulateBringsTheLiveViewToTheFront) {
    auto* tabs = child<QTabWidget>("tabWidget");
    EXPECT_EQ(tabs->currentIndex(), 0);
    child<QAction>("simulateAction")->trigger();
    EXPECT_EQ(tabs->currentWidget(), child<SimulationRenderWidget>("simulationView"));
    EXPECT_TRUE(waitUntil([&] { return !child<QtDisplay>("simulationDisplay")->image().isNull(); }, 20000))
        << "waiting for the live view's first image";
    EXPECT_TRUE(simulation.project->saved());
}

// The distance is checked in inches, 5 to 200, but a refused one names its limits in the unit
// the panel shows: 12.7 to 508 in centimetres.
TEST_F(SimulationWindowTest, ARefusedDistanceNamesItsLimitsInThePanelsUnit) {
    struct Case {
        const char* unit;
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {"inch", "4.9", "Interlacing distance must be between 5 and 200.\n"},
        {"inch", "201", "Interlacing distance must be between 5 and 200.\n"},
        {"cm", "12", "Interlacing distance must be between 12.7 and 508 cm.\n"},
        {"cm", "510", "Interlacing distance must be between 12.7 and 508 cm.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.typed);
        // A window made in the unit: the fixture's own listens to the settings of before SetUp.
        SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, c.unit);
        TessaloomWindow inUnit{QString{}};
        inUnit.setModel(simulation.project);
        auto* field = inUnit.findChild<QLineEdit*>("interlacingDistanceField");
        ASSERT_NE(field, nullptr);
        field->setText(c.typed);
        emit field->editingFinished();
        ModalHelper modal;
        modal.pressButton("OK");
        inUnit.findChild<QAction*>("simulateAction")->trigger();
        EXPECT_TRUE(modal.allAnswered());
        ASSERT_EQ(modal.seen().size(), 1);
        EXPECT_EQ(modal.seen(0).text, c.text);
    }
}

TEST_F(SimulationWindowTest, AGeneratedSequenceComesUpInTheVideoTab) {
    simulation.project->simulation()->simulationVideo()->setFormat(VideoFormat::PNG_SEQUENCE);
    auto* videoTab = child<VideoTabWidget>("videoTab");
    QSignalSpy loaded(videoTab, &VideoTabWidget::frames1Loaded);
    child<SimulationVideoAction>("simulationVideoAction")
        ->createVideo(simulation.path("sweep.png"), VideoParams(-0.05, 0.05, 3));
    ASSERT_TRUE(waitUntilEqual([&] { return loaded.count(); }, 1, 30000))
        << "waiting for the sequence to load";
    EXPECT_EQ(videoTab->frames1().size(), 3u);
    EXPECT_EQ(videoTab->frames1().front().size(), QSize(640, 360));
    EXPECT_EQ(child<QTabWidget>("tabWidget")->currentWidget(), videoTab);
    EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 10000))
        << "waiting for the running jobs to end";
    EXPECT_TRUE(encoderFolders().isEmpty());
}

// The window closed (as the system's quit does past the modal progress window) while a video is
// made: its question stops the job.
TEST_F(SimulationWindowTest, ClosingDuringAVideoAsksCancelsAndWaits) {
    simulation.project->simulation()->simulationVideo()->setFormat(VideoFormat::MP4);
    simulation.project->setSaved(true);
    child<SimulationVideoAction>("simulationVideoAction")
        ->createVideo(simulation.path("long.mp4"), VideoParams(-0.3, 0.002, 300));
    EXPECT_TRUE(waitUntil([] { return progressWindow() != nullptr; }, 10000))
        << "waiting for the progress window";
    EXPECT_TRUE(waitUntil([] { return !encoderFolders().isEmpty(); }, 10000))
        << "waiting for the encoder's folder";
    EXPECT_EQ(RunningJobs::instance().count(), 1);

    ModalHelper modal;
    modal.leaveAlone("Generating video").pressButton("Yes");
    window.close();
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }, 30000)) << "waiting for the window to close";
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).text, "A job is still running. Cancel it and exit?");
    EXPECT_EQ(RunningJobs::instance().count(), 0);
    EXPECT_TRUE(encoderFolders().isEmpty());
    EXPECT_FALSE(QFile::exists(simulation.path("long.mp4")));
}
