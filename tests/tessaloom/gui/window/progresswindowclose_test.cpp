/*
 * Starts each kind of long job, stops it in mid run, closes its progress window by Escape or by
 * the title bar, and checks that the job is cancelled and leaves files and project as they should
 * be. A table of Job rows says how to start a job, where to hold it and which files to expect, and
 * a single test runs each row with both ways of closing. A Hold ties two threads together: the
 * pool thread blocks in pause() while the test's thread closes the window, then calls release().
 * The hold has to be placed while BusyPool keeps the job waiting, and released only after the
 * window has gone.
 */
#include "tessaloom/actions/createinterlacedimageaction.h"
#include "tessaloom/actions/fakeofflinerender.h"
#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/videoparams.h"
#include "tessaloom/gui/panels/screenshotaction.h"
#include "tessaloom/gui/panels/simulationvideoaction.h"
#include "tessaloom/gui/window/jobfixtures.h"
#include "tessaloom/gui/window/mechanicalpitchtestaction.h"
#include "tessaloom/gui/window/openquiltwindowaction.h"
#include "tessaloom/gui/window/opticalpitchtestaction.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/simpledialog.h"
#include "common/gui/waitingwidget.h"
#include "common/sessionproperties.h"
#include "common/status.h"
#include "common/statuscontroller.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/imagerenderingtype.h"
#include "data/mechanicalpitchtestdata.h"
#include "data/opticalpitchtestdata.h"
#include "data/printdata.h"
#include "data/screenshotdata.h"
#include "data/simulationdata.h"
#include "data/simulationvideodata.h"
#include "data/sizedata.h"
#include "data/videoformat.h"
#include "data/videoresolution.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/windowclosing.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>

namespace {

// Holds a job's pool thread at one point of its run until released, so that the progress
// window is up while the job is under way.
class Hold {
public:
    // On the job's thread.
    void pause() const {
        // Set before blocking, as the test polls this flag to learn that the job has arrived.
        m_state->reached = true;
        m_state->gate.acquire();
        // Puts the permit back, so that once released the gate stays open: a job that passes the
        // same point again, for instance by repeating a message, does not block a second time.
        m_state->gate.release();
    }
    bool reached() const { return m_state->reached; }
    void release() const {
        // Only the first call adds a permit, so a repeated release() changes nothing.
        if (!m_state->released.exchange(true))
            m_state->gate.release();
    }

private:
    struct State {
        QSemaphore gate;
        std::atomic<bool> reached = false;
        std::atomic<bool> released = false;
    };
    // Shared by all copies. The lambdas that pause a job hold a Hold by value, so the semaphore
    // stays alive for as long as a connection or render function can still reach it, even after
    // the test's own Hold is gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A progress window has either a plain waiting widget with one controller or an advanced one with
// two. With neither, a failure is recorded and the list is empty, so callers simply loop over
// nothing. The shared pointers keep the controllers usable after the window is deleted.
QList<std::shared_ptr<StatusController>> controllersOf(const SimpleDialog& window) {
    if (auto* waiting = window.findChild<WaitingWidget*>())
        return {waiting->getStatusController()};
    if (auto* waiting = window.findChild<AdvancedWaitingWidget*>())
        return {waiting->getPrimaryStatusController(), waiting->getSecondaryStatusController()};
    ADD_FAILURE() << "no waiting widget in " << window.windowTitle().toStdString();
    return {};
}

// Pauses the job at the report of that message, given on a pool thread.
void holdAtReport(const SimpleDialog& window, const QString& message, const Hold& hold) {
    // With two controllers the message may come from either, so both are watched. The direct
    // connection is essential: the lambda has to run on the thread that reports, since blocking
    // that thread is what holds the job.
    for (const auto& controller : controllersOf(window))
        QObject::connect(
            controller.get(), &StatusController::status, controller.get(),
            [message, hold](const Status& status) {
                // A report made on the GUI thread must pass: that thread is the one that calls
                // release(), so pausing it would leave it waiting for itself.
                if (status.getMessage() == message && QThread::currentThread() != qApp->thread())
                    hold.pause();
            },
            Qt::DirectConnection);
}

template <typename Data>
void fillIn(Data& data) {
    data.setStartPitch("50");
    data.setEndPitch("60");
    data.setHorizontalResolution("300");
    data.setVerticalResolution("200");
    data.setWidth("2");
    data.setHeight("1");
}

// The content includes the file's own path, so a file that ended up with another one's bytes would
// not compare equal.
QByteArray previousBytes(const QString& file) { return "previous " + file.toUtf8(); }

// Every long job of the window, each held in its run behind its progress window, then the window
// closed by Escape or by its title bar.
class ProgressWindowCloseTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        SessionSettings& settings = *SessionSettings::instance();
        settings.setValue(SessionProperties::Options::OFFLINE_SAMPLES, 3);
        settings.setValue(SessionProperties::Options::DENOISER_ENABLED, false);
        // With loading switched on, a job that ran to its end would load its result. Otherwise the
        // "nothing is loaded" checks could not fail.
        settings.setValue(SessionProperties::Options::AUTO_LOAD_VIDEO, true);
        settings.setValue(SessionProperties::Options::AUTO_LOAD_INTERLACED_IMAGE, true);
        ProjectData& project = *simulation.project;
        for (int i = 0; i < 3; ++i) {
            QImage image(60, 45, QImage::Format_RGB32);
            // Hues 0, 90 and 180 make the three views distinct.
            image.fill(QColor::fromHsv(i * 90, 200, 200));
            const QString file = simulation.path(QString("view%1.png").arg(i));
            ASSERT_TRUE(image.save(file));
            auto record = std::make_shared<FileData>();
            record->setFilePath(file);
            record->setFileName(QFileInfo(file).fileName());
            record->setEnabled(true);
            project.print()->image()->files()->append(record);
        }
        fillIn(*project.mechanicalPitchTest());
        fillIn(*project.opticalPitchTest());
        project.simulation()->screenshot()->setSize(SizeData("40", "30"));
        project.simulation()->screenshot()->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
        project.simulation()->simulationVideo()->setResolution(VideoResolution::RES_360P);
        project.simulation()->simulationVideo()->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
        // Comes after the edits above, which would clear the flag; the test later expects a
        // cancelled job to have left it set.
        project.setSaved(true);

        mechanical.setModel(project.mechanicalPitchTest());
        optical.setModel(project.opticalPitchTest());
        quilt.setModel(simulation.project);
        interlace.setModel(simulation.project);
        screenshot.setModel(simulation.project);
        video.setModel(simulation.project);
        // Screenshot and video share one record, so its count of renders runs on from job to job;
        // holdAtRender() allows for that.
        screenshot.setRenderFactory(FakeOfflineRender::factory(record));
        video.setRenderFactory(FakeOfflineRender::factory(record));
        window.show();
    }
    void TearDown() override { waitForJobs(); }

public: // what the table of jobs below starts and holds
    // The fake renderer pauses the job in that render call of the job (the record counts those of
    // every job).
    void holdAtRender(int call, const Hold& hold) {
        // Turns a call number within the job, counted from 0, into one across all jobs. With 4
        // renders recorded so far, call 1 gives 5, the second render of the job about to run.
        const int held = static_cast<int>(record->renders.size()) + call;
        // Replaces the function of the previous job, so it has to be called while the pool is
        // still blocked and no render is under way.
        record->image = [held, hold](int n) {
            if (n == held)
                hold.pause();
            return FakeOfflineRender::Record::flat(Qt::gray);
        };
    }

    std::shared_ptr<QuiltViewModel> quiltModel() {
        auto model = std::make_shared<QuiltViewModel>(simulation.project->quilt(),
                                                      simulation.project->print()->image()->files());
        model->reset();
        return model;
    }

    // Returns the first window with that title, or null. Several jobs share a title, so this
    // relies on the test seeing one progress window deleted before it starts the next job.
    SimpleDialog* progressWindow(const QString& title) const {
        for (auto* dialog : window.findChildren<SimpleDialog*>())
            if (dialog->windowTitle() == title)
                return dialog;
        return nullptr;
    }

    // Declared before the window and the actions, so that it is destroyed after them; the actions
    // use its project as their model.
    SimulationProject simulation;
    std::shared_ptr<FakeOfflineRender::Record> record = std::make_shared<FakeOfflineRender::Record>();
    QMainWindow window;
    MechanicalPitchTestAction mechanical{&window};
    OpticalPitchTestAction optical{&window};
    OpenQuiltWindowAction quilt{&window};
    CreateInterlacedImageAction interlace{&window};
    ScreenshotAction screenshot{&window};
    SimulationVideoAction video{&window};
};

using Fixture = ProgressWindowCloseTest;

// One row of the table. The test calls start and then hold with the pool blocked, so the progress
// window exists by the time of hold, but the job has not begun to run.
struct Job {
    const char* name;
    const char* title; // of the progress window
    const char* output;
    int frames; // 0: one file; else the frames of a sequence named after the output
    // For the PNG sequence this is 3 of 10: frames 1 to 3 are new images, and frames 4 to 10 must
    // still have their earlier content.
    int framesWritten; // by the time the job is held, as under Cancel they stay
    bool previousFile; // the output exists before the run
    // Gets the full path of the output. The modal helper is there for a job that asks for its file
    // name itself.
    std::function<void(Fixture&, const QString& output, ModalHelper& modal)> start;
    std::function<void(Fixture&, SimpleDialog& window, const Hold& hold)> hold;
};

QStringList outputsOf(const Job& job, const QString& output) {
    if (job.frames == 0)
        return {output};
    QStringList frames;
    // Frame numbers start at 1 and are padded to three digits: 10 frames of "frames.png" run from
    // "frames_001.png" to "frames_010.png".
    for (int n = 1; n <= job.frames; ++n)
        frames << QString(output).replace(".png", QString("_%1.png").arg(n, 3, 10, QChar('0')));
    return frames;
}

// Builds the hold function of a row that stops at a status message. It needs the progress window,
// because the controllers are found through it.
const auto atReport = [](const char* message) {
    return
        [message](Fixture&, SimpleDialog& window, const Hold& hold) { holdAtReport(window, message, hold); };
};

// Builds the hold function of a row that stops inside the fake renderer, which belongs to the
// fixture, so the window is not used.
const auto atRender = [](int call) {
    return [call](Fixture& f, SimpleDialog&, const Hold& hold) { f.holdAtRender(call, hold); };
};

const auto videoOf = [](const VideoFormat& format, int frames) {
    // The format is captured by reference and must outlive the table, which a static does; a
    // temporary would dangle.
    return [&format, frames](Fixture& f, const QString& output, ModalHelper&) {
        f.simulation.project->simulation()->simulationVideo()->setFormat(format);
        f.simulation.project->setSaved(true); // the job's own effects are what the test looks at
        f.video.createVideo(output, VideoParams(-0.1, 0.02, frames));
    };
};

// Made on first use: the formats are statics of another library.
const QList<Job>& jobs() {
    // Calls count from 0, so the sequence held at call 3 has rendered frames 1 to 3 before it
    // stops, which matches its framesWritten. The MP4 and WebM rows stop at call 1, with one frame
    // rendered, and must still leave the previous file alone.
    static const QList<Job> all = {
        {"mechanical pitch test", "Generating pitch test", "mechanical.png", 0, 0, true,
         [](Fixture& f, const QString& output, ModalHelper&) { f.mechanical.createPitchTest(output); },
         atReport("Initialization")},
        {"optical pitch test", "Generating pitch test", "optical.png", 0, 0, true,
         [](Fixture& f, const QString& output, ModalHelper&) { f.optical.createPitchTest(output); },
         atReport("Initialization")},
        {"quilt", "Generating quilt", "quilt.png", 0, 0, true,
         [](Fixture& f, const QString& output, ModalHelper&) { f.quilt.createQuilt(f.quiltModel(), output); },
         atReport("Initialization")},
        {"interlace", "Interlacing", "print-out.png", 0, 0, false,
         [](Fixture& f, const QString& output, ModalHelper& modal) {
             // Queued before the trigger, which asks for the file name and would find no answer
             // otherwise.
             modal.typeFileName(output);
             f.interlace.trigger();
         },
         atReport("Initialization")},
        {"screenshot", "Generating screenshot", "shot.png", 0, 0, true,
         [](Fixture& f, const QString& output, ModalHelper&) { f.screenshot.createScreenshot(output); },
         atRender(0)},
        {"MP4 video", "Generating video", "video.mp4", 0, 0, true, videoOf(VideoFormat::MP4, 3), atRender(1)},
        {"WebM video", "Generating video", "video.webm", 0, 0, true, videoOf(VideoFormat::WEBM, 3),
         atRender(1)},
        {"PNG sequence", "Generating video", "frames.png", 10, 3, true,
         videoOf(VideoFormat::PNG_SEQUENCE, 10), atRender(3)},
    };
    return all;
}

const struct {
    const char* name;
    void (*close)(QWidget&);
} ways[] = {{"Escape", WindowClosing::byEscape}, {"title bar", WindowClosing::byTitleBar}};

} // namespace

TEST_F(ProgressWindowCloseTest, EscapeOrTheTitleBarCancelsEveryKindOfJob) {
    // Read once before the first job, so a load by any of the runs shows as a difference.
    const QString input = simulation.project->simulation()->inputImageFileName();
    for (const Job& job : jobs()) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(job.name) + ", closed by " + way.name);
            // Each way of closing has its own file, such as "title-bar-quilt.png", so what the
            // Escape run left behind cannot satisfy the second run.
            const QString output = simulation.path(QString(way.name).replace(' ', '-') + "-" + job.output);
            const QStringList outputs = outputsOf(job, output);
            if (job.previousFile)
                for (const QString& file : outputs) {
                    // Closed at the end of each pass, so the bytes are on file before the job
                    // starts.
                    QFile previous(file);
                    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
                    previous.write(previousBytes(file));
                }
            QSignalSpy videoLoaded(&video, &SimulationVideoAction::videoLoaded);
            ModalHelper modal;
            modal.leaveAlone(job.title); // an error box would be seen
            Hold hold;
            // Becomes null when the dialog is deleted, which is how the test notices that the
            // window has gone.
            QPointer<SimpleDialog> progress;
            {
                BusyPool pool; // the job waits until its hold is in place
                job.start(*this, output, modal);
                progress = progressWindow(job.title);
                ASSERT_NE(progress, nullptr);
                job.hold(*this, *progress, hold);
            }
            // The two conditions come from different threads: the job reaches its hold on the
            // pool, while the window is shown by the events that this wait processes. The pointer
            // is tested first, as the window could vanish meanwhile.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return hold.reached() && progress && progress->isVisible(); }, 20000))
                << "the job is held behind its progress window";
            // Fetched before closing, because the widgets that lead to the controllers are deleted
            // with the window.
            const QList<std::shared_ptr<StatusController>> controllers = controllersOf(*progress);
            way.close(*progress);
            // The job is still held here, so the window has to go away without waiting for the job
            // to end.
            EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }));
            for (const auto& controller : controllers)
                EXPECT_TRUE(controller->isInterrupted()) << "as the Cancel button does";
            // Only now may the job go on. Released any earlier, it could finish before the cancel
            // and write its output.
            hold.release();
            // Stops the test on a timeout, since the next run would otherwise start beside a job
            // that is still working.
            ASSERT_TRUE(QTest::qWaitFor([] { return RunningJobs::instance().count() == 0; }, 60000));
            // Delivers what the ending job has queued, so that a late error box or load is seen by
            // the checks below.
            QueuedEvents::deliver(20);

            EXPECT_TRUE(modal.allAnswered());
            for (const auto& seen : modal.seen())
                EXPECT_NE(seen.title, "Error") << seen.text.toStdString();
            for (int n = 0; n < outputs.size(); ++n) {
                SCOPED_TRACE(outputs[n].toStdString());
                // The size tells new frames from old ones: the earlier content is plain text,
                // which QImage cannot read, so an untouched file would give an empty size instead
                // of 640 by 360.
                if (n < job.framesWritten)
                    EXPECT_TRUE(QImage(outputs[n]).size() == QSize(640, 360)) << "written before the cancel";
                else if (job.previousFile)
                    EXPECT_EQ(bytes(outputs[n]), previousBytes(outputs[n])) << "the previous file is kept";
                else
                    EXPECT_FALSE(QFile::exists(outputs[n])) << "no file is written";
            }
            EXPECT_EQ(videoLoaded.count(), 0) << "nothing is loaded";
            EXPECT_EQ(simulation.project->simulation()->inputImageFileName(), input) << "nothing is loaded";
            EXPECT_TRUE(simulation.project->saved());
        }
    }
}
