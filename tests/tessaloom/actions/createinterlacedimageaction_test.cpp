/*
 * Triggers the interlace action as a user would and checks the image, dialogs, settings and
 * project it leaves behind. The fixture makes a temporary folder with three small views, a project
 * that lists them and an action working on that project. Tests edit the project, queue the answers
 * to modal dialogs in a ModalHelper and then trigger the action, because the save dialog is
 * answered inside trigger(). The job runs on the global thread pool, so files and project are
 * examined after RunningJobs has fallen to zero. One test builds the payload directly from a
 * project, and two compare the written image with the executable's.
 */
#include "tessaloom/actions/createinterlacedimageaction.h"

#include "tessaloom/actions/runningjobs.h"

#include "common/config.h"
#include "common/gui/simpledialog.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "interlacer/interlacerworkerpayload.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/specialfiles.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A view of its own: stripes whose phase tells the views apart.
void writeView(const QString& path, int index, QSize size) {
    // The new image starts with undefined pixels, so the first fill has to cover all of it.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Hues are 0, 100 and 200 for the three views; the modulo keeps larger indexes inside the hue
    // range.
    painter.fillRect(image.rect(), QColor::fromHsv(index * 100 % 360, 200, 220));
    // Stripes are 3 pixels wide and repeat every 9, starting at 0, 3 or 6, so those of the three
    // views never overlap. The index may go up to 3: at 4 the green would be 20 + 240 = 260,
    // beyond 255.
    for (int x = index * 3; x < size.width(); x += 9)
        painter.fillRect(x, 0, 3, size.height(), QColor(20, 20 + 60 * index, 40));
    painter.end();
    // A failed assertion returns from this helper only; the calling SetUp goes on with the failure
    // recorded.
    ASSERT_TRUE(image.save(path));
}

// The name is the last part of the path, taken from the string alone, so entries for files that do
// not exist can be built too.
std::shared_ptr<FileData> view(const QString& path, bool enabled = true) {
    auto file = std::make_shared<FileData>();
    file->setFilePath(path);
    file->setFileName(QFileInfo(path).fileName());
    file->setEnabled(enabled);
    return file;
}

// The print of the end-to-end cases: 1.2 x 1.6 in at 100 ppi behind a 20 lpi sheet.
void describePrint(PrintData& print) {
    // 1.2 x 1.6 in at 100 ppi makes 120 x 160 pixels, with 100 / 20 = 5 pixels under each lens.
    // The command-line arguments further down repeat these values and must change together with
    // them.
    print.setOpticalPitch("20");
    print.setHorizontalResolution("100");
    print.setVerticalResolution("100");
    print.setWidth("1.2");
    print.setHeight("1.6");
    print.setMarginWidth("0.1");
    // Weight 0 is the counterpart of the command line's --ts 10, by weight = (10 - speed) / 10.
    print.image()->setTransitionCurveWeight("0");
}

// Keeps every thread of the global pool busy until released, so that a job
// started meanwhile waits to begin.
class BusyPool {
public:
    // Returns once every blocker is running, so a job started afterwards finds no free thread. The
    // tasks use this object's semaphores and therefore must end before it is destroyed.
    BusyPool() {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            m_blockers.append(QtConcurrent::run([this] {
                // Reports that this thread is taken, then parks it until release() hands out a
                // permit.
                m_started.release();
                m_release.acquire();
            }));
        // Takes one permit per thread, waiting up to 30 seconds in all. A constructor cannot use
        // the fatal assertions, so a timeout is recorded and the test continues.
        if (!m_started.tryAcquire(threads, 30000))
            ADD_FAILURE() << "the pool's threads did not all start";
    }
    ~BusyPool() { release(); }
    // May be called more than once, as the destructor calls it again: with 8 blockers the first
    // call releases 8 - 0 = 8 permits and the second 8 - 8 = 0.
    void release() {
        m_release.release(int(m_blockers.size()) - m_released);
        m_released = int(m_blockers.size());
        // Waiting here keeps the semaphores alive until the last blocker has left them.
        for (QFuture<void>& blocker : m_blockers)
            blocker.waitForFinished();
    }

private:
    QSemaphore m_started;
    QSemaphore m_release;
    QList<QFuture<void>> m_blockers;
    int m_released = 0;
};

// Compares the text without its mnemonic mark, so "&Cancel" matches as well; text() returns a
// copy, which leaves the button's own label as it is. Gives null and records a failure when
// nothing matches.
QPushButton* cancelButton(const QWidget& dialog) {
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove('&') == "Cancel")
            return button;
    ADD_FAILURE() << "no Cancel button";
    return nullptr;
}

class CreateInterlacedImageActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The path is set before init() asks for it, so the session settings use a file in the
        // temporary folder.
        Config::setSettingsFile(path("settings.ini"));
        SessionSettings::init(Config::getSettingsFile());
        // The settings object is shared by the whole process, so the start values are written
        // again for each test to undo what an earlier one changed.
        for (const auto& [key, value] : SessionProperties::Options::startValues())
            SessionSettings::instance()->setValue(key, value);
        QDir(m_dir.path()).mkpath("views");
        // Writes a.png, b.png and c.png and lists them in the same order. At 90 x 120 they are
        // lower than the 160 pixel print, which makes stretching visible in the output height.
        for (int i = 0; i < 3; ++i) {
            const QString file = path(QString("views/%1.png").arg(QChar('a' + i)));
            writeView(file, i, {90, 120});
            project->print()->image()->files()->append(view(file));
        }
        describePrint(*project->print());
        // Marked as saved after the edits, so that tests can read a later false as a change made
        // by the action.
        project->setSaved(true);
        action.setModel(project);
    }

    // Covers tests that left early through a failed assertion: the window, the action and the
    // folder are destroyed next, and a job still running would depend on them.
    void TearDown() override {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
            << "waiting for the running jobs to end";
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void setSetting(const QString& key, bool value) {
        SessionSettings::instance()->setValue(key, value);
    }

    // Gives null when no dialog is open, which tests use to check that it has gone.
    SimpleDialog* progressDialog() const { return window.findChild<SimpleDialog*>(); }

    // Chooses the output file and waits until the job and its dialog have gone.
    void interlace(const QString& output, ModalHelper& modal) {
        // The answer has to be queued first, since trigger() does not return before the save
        // dialog has been dealt with.
        modal.typeFileName(output);
        action.trigger();
        waitForTheJob();
        EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 20000)) << "waiting for the answers";
    }

    // A count of zero does not mean that everything queued for this thread has been handled, so
    // events are delivered once more before the caller looks at the project.
    static void waitForTheJob() {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
            << "waiting for the running jobs to end";
        QueuedEvents::deliver(10); // the watcher's last queued handlers
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    QWidget window;
    // Holds a pointer to the window, so it is declared after it and thereby destroyed before it.
    CreateInterlacedImageAction action{&window};
};

} // namespace

TEST_F(CreateInterlacedImageActionTest, Texts) {
    EXPECT_EQ(action.text(), "Interlace...");
    EXPECT_EQ(action.statusTip(), "Interlace");
    EXPECT_FALSE(action.isCheckable());
    EXPECT_TRUE(action.shortcut().isEmpty());
}

// Each case edits a project, turns it into a payload and checks the fields concerned. No job runs
// and no view is opened, so the paths need not exist.
TEST_F(CreateInterlacedImageActionTest, PayloadFromThePrint) {
    struct Case {
        const char* name;
        std::function<void(ProjectData&)> edit;
        std::function<void(const InterlacerWorkerPayload&)> check;
        // Defaults to false, so only the case about keeping the height has to name it.
        bool keepHeight = false;
    };
    // Sizes are the inverse of a pitch, for instance 1 / 50 = 0.02 for the cell size at optical
    // pitch 50.
    const Case cases[] = {
        {"horizontal lenses read as 1",
         [](ProjectData& p) { p.print()->setLensOrientation(LensOrientationData::HORIZONTAL); },
         [](const InterlacerWorkerPayload& payload) { EXPECT_EQ(payload.lensOrientation(), 1); }},
        {"vertical lenses read as 0",
         [](ProjectData& p) { p.print()->setLensOrientation(LensOrientationData::VERTICAL); },
         [](const InterlacerWorkerPayload& payload) { EXPECT_EQ(payload.lensOrientation(), 0); }},
        {"one column: no lens size whatever the mechanical pitch",
         [](ProjectData& p) { p.print()->setMechanicalPitch("40"); },
         [](const InterlacerWorkerPayload& payload) { EXPECT_FALSE(payload.lensSize().has_value()); }},
        {"two columns at 40 lpi",
         [](ProjectData& p) {
             // The second column is what makes the lens size appear; the case before sets the same
             // mechanical pitch with one column and gets none.
             p.print()->setCols(2);
             p.print()->setMechanicalPitch("40");
         },
         [](const InterlacerWorkerPayload& payload) {
             // Leaves the lambda before an empty optional would be dereferenced.
             ASSERT_TRUE(payload.lensSize().has_value());
             // 40 lenses per inch are 1 / 40 = 0.025 in each.
             EXPECT_DOUBLE_EQ(*payload.lensSize(), 0.025);
             EXPECT_EQ(payload.cols(), 2);
         }},
        {"optical pitch 50", [](ProjectData& p) { p.print()->setOpticalPitch("50"); },
         [](const InterlacerWorkerPayload& payload) { EXPECT_DOUBLE_EQ(payload.cellSize(), 0.02); }},
        {"piecewise transition",
         [](ProjectData& p) { p.print()->image()->setTransitionCurveType(TransitionType::PIECEWISE); },
         [](const InterlacerWorkerPayload& payload) { EXPECT_EQ(payload.transitionType(), 1); }},
        {"smooth transition",
         [](ProjectData& p) { p.print()->image()->setTransitionCurveType(TransitionType::SMOOTH); },
         [](const InterlacerWorkerPayload& payload) { EXPECT_EQ(payload.transitionType(), 0); }},
        {"keep height: no stretch", [](ProjectData&) {},
         [](const InterlacerWorkerPayload& payload) { EXPECT_FALSE(payload.stretchEnabled()); }, true},
        {"stretched otherwise", [](ProjectData&) {},
         [](const InterlacerWorkerPayload& payload) { EXPECT_TRUE(payload.stretchEnabled()); }},
        {"views 2 and 4 of 5 disabled",
         [](ProjectData& p) {
             FilesData& files = *p.print()->image()->files();
             // Emptied first, so that the expected list holds exactly the enabled ones of the five
             // added here: 1, 3 and 5 in their order.
             files.clear();
             for (int i = 1; i <= 5; ++i)
                 files.append(view(QString("/views/%1.png").arg(i), i != 2 && i != 4));
         },
         [](const InterlacerWorkerPayload& payload) {
             EXPECT_EQ(payload.inputFiles(),
                       (QList<QString>{"/views/1.png", "/views/3.png", "/views/5.png"}));
         }},
        {"outside margins widen the page",
         [](ProjectData& p) {
             p.print()->setMarginsPosition(MarginsPositionData::OUTSIDE);
             p.print()->setMarginHeight("0.2");
             p.print()->setRows(3);
             p.print()->image()->setAutoBlend(false);
             p.print()->image()->setSideImagesToBlend(1);
             p.print()->image()->setTransitionCurveWeight("0.7");
         },
         [](const InterlacerWorkerPayload& payload) {
             // Outside margins count on both sides: 1.2 + 2 * 0.1 = 1.4 wide and 1.6 + 2 * 0.2 =
             // 2.0 high. The margin width of 0.1 comes from describePrint().
             EXPECT_DOUBLE_EQ(payload.totalWidth(), 1.4);
             EXPECT_DOUBLE_EQ(payload.totalHeight(), 2.0);
             EXPECT_DOUBLE_EQ(payload.requestedMarginWidth(), 0.1);
             EXPECT_DOUBLE_EQ(payload.requestedMarginHeight(), 0.2);
             EXPECT_EQ(payload.rows(), 3);
             EXPECT_FALSE(payload.autoBlendEnabled());
             EXPECT_EQ(payload.sideImagesToBlend(), 1);
             EXPECT_DOUBLE_EQ(payload.transitionWeight(), 0.7);
             EXPECT_DOUBLE_EQ(payload.horizontalResolution(), 100);
             EXPECT_EQ(payload.outputFile(), "/out/print.png");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project per case keeps one edit from reaching the next case; the fixture's own
        // project is not involved.
        auto edited = DataSerializer::createDefaultProject();
        describePrint(*edited->print());
        c.edit(*edited);
        c.check(CreateInterlacedImageAction::createPayload(*edited, "/out/print.png", c.keepHeight));
    }
}

// Both missing values are reported in one box, each message on a line of its own, and the check
// comes before the save dialog: the only answer queued is the OK of the error box.
TEST_F(CreateInterlacedImageActionTest, AFailedCheckShowsAllMessagesAndStartsNothing) {
    project->print()->setOpticalPitch("");
    project->print()->setHeight("");
    ModalHelper modal;
    modal.pressButton("OK");
    // The spy has to exist before the trigger, or an emission during it would go unnoticed.
    QSignalSpy started(&action, &CreateInterlacedImageAction::actionExecuted);
    action.trigger();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).title, "Error");
    EXPECT_EQ(modal.seen(0).text, "Optical pitch is mandatory.\nHeight is mandatory.\n");
    EXPECT_EQ(modal.seen(0).buttons, QStringList{"OK"});
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(RunningJobs::instance().count(), 0);
}

TEST_F(CreateInterlacedImageActionTest, CancellingTheSaveDialogStartsNothing) {
    ModalHelper modal;
    modal.cancel();
    QSignalSpy started(&action, &CreateInterlacedImageAction::actionExecuted);
    action.trigger();
    // Checked without waiting, because the dialog opens and closes within trigger().
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).title, "Save");
    EXPECT_EQ(modal.seen(0).nameFilters, QStringList{"Image (*.png)"});
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_EQ(RunningJobs::instance().count(), 0);
}

TEST_F(CreateInterlacedImageActionTest, OneBarForOneCopyTwoForSeveral) {
    struct Case {
        int rows;
        int cols;
        int bars;
    };
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {1, 2, 2}};
    // The case with two columns takes its lens size from the mechanical pitch, so one is set for
    // all cases.
    project->print()->setMechanicalPitch("21");
    for (const auto& [rows, cols, bars] : cases) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        project->print()->setRows(rows);
        project->print()->setCols(cols);
        const QString output = path(QString("copies-%1-%2.png").arg(rows).arg(cols));
        ModalHelper modal;
        modal.typeFileName(output);
        QSignalSpy started(&action, &CreateInterlacedImageAction::actionExecuted);
        action.trigger();
        EXPECT_EQ(started.count(), 1);
        // QPointer turns null when the dialog is deleted, so the wait below can watch it go
        // without holding a dangling pointer.
        QPointer<SimpleDialog> dialog = progressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Interlacing");
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->findChildren<QProgressBar*>().size(), bars);
        // The job counts as running as soon as trigger() has returned, which is what makes waiting
        // for zero reliable.
        EXPECT_EQ(RunningJobs::instance().count(), 1) << "the job is counted";
        waitForTheJob();
        EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); })) << "waiting for the progress dialog to go";
        EXPECT_TRUE(QFile::exists(output));
    }
}

// The print is the one the command-line interlacer makes from the same views and settings.
TEST_F(CreateInterlacedImageActionTest, WritesThePrintOfTheCommandLine) {
    struct Case {
        const char* name;
        int rows;
        bool keepHeight;
        // Extra arguments that say the same as the rows and keepHeight of the case: -s when the
        // height is not kept, -r for several rows.
        QStringList options;
        QSize size;
    };
    // Stretched prints are 1.6 * 100 = 160 pixels high, with one copy or two; at the views' height
    // they keep 120. The width is 120 throughout.
    const Case cases[] = {
        {"one copy, stretched", 1, false, {"-s"}, {120, 160}},
        {"two copies, stretched", 2, false, {"-s", "-r", "2"}, {120, 160}},
        {"one copy at the views' height", 1, true, {}, {120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows and setting are written in every round, so nothing carries over from the case
        // before.
        project->print()->setRows(c.rows);
        setSetting(SessionProperties::Options::INTERLACER_TO_KEEP_HEIGHT, c.keepHeight);
        // Both values go into the name, giving each run a file of its own; otherwise an image from
        // an earlier round could stand in for one that was not written.
        const QString windowed = path(QString("windowed-%1-%2.png").arg(c.rows).arg(c.keepHeight));
        ModalHelper modal;
        interlace(windowed, modal);

        const QString commandLine = path(QString("command-%1-%2.png").arg(c.rows).arg(c.keepHeight));
        QProcess process;
        // Spells out the values of describePrint() and names the folder holding the same three
        // views that the project lists.
        process.start(TESSALOOM_EXECUTABLE,
                      QStringList{"--cmd", "interlace", "-i",   path("views"), "-o",  commandLine, "--op",
                                  "20",    "--hr",      "100",  "--vr",        "100", "--lo",      "vertical",
                                  "--iw",  "1.2",       "--ih", "1.6",         "-m",  "inside",    "--mw",
                                  "0.1",   "--ts",      "10",   "-b"} +
                          c.options);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        const QImage mine(windowed);
        const QImage reference(commandLine);
        // Two null images compare equal, so without this check a pair of unreadable files would
        // pass as the same pixels.
        ASSERT_FALSE(mine.isNull());
        EXPECT_EQ(mine.size(), c.size);
        // The resolution is kept in whole dots per metre: 100 ppi becomes 3937, and 3937 * 0.0254
        // = 99.9998 has to be rounded to give 100 again.
        EXPECT_EQ(std::lround(mine.dotsPerMeterX() * 0.0254), 100);
        EXPECT_EQ(std::lround(mine.dotsPerMeterY() * 0.0254), 100);
        EXPECT_TRUE(mine == reference) << "the same pixels";
    }
}

// The command line's transition speed is the window's slider position: the same print at 0, 5 and 10.
TEST_F(CreateInterlacedImageActionTest, TransitionSpeedGivesThePrintOfTheSlider) {
    // Stretching in the window matches the -s passed to the command line below.
    setSetting(SessionProperties::Options::INTERLACER_TO_KEEP_HEIGHT, false);
    QList<QImage> prints;
    for (const int speed : {0, 5, 10}) {
        SCOPED_TRACE(speed);
        // As the print panel stores the slider's position.
        project->print()->image()->setTransitionCurveWeight(QString::number(double(10 - speed) / 10, 'g', 6));
        const QString windowed = path(QString("slider-%1.png").arg(speed));
        ModalHelper modal;
        interlace(windowed, modal);

        const QString commandLine = path(QString("speed-%1.png").arg(speed));
        QProcess process;
        process.start(TESSALOOM_EXECUTABLE,
                      QStringList{"--cmd", "interlace", "-i",   path("views"), "-o",   commandLine,
                                  "--op",  "20",        "--hr", "100",         "--vr", "100",
                                  "--lo",  "vertical",  "--iw", "1.2",         "--ih", "1.6",
                                  "-m",    "inside",    "--mw", "0.1",         "--ts", QString::number(speed),
                                  "-b",    "-s"});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QImage mine(windowed);
        ASSERT_FALSE(mine.isNull());
        EXPECT_TRUE(mine == QImage(commandLine)) << "the same pixels";
        prints << mine;
    }
    // Guards the indexes below. Comparing neighbouring prints shows that the speed has an effect;
    // if both programs ignored it, the comparisons in the loop would still succeed.
    ASSERT_EQ(prints.size(), 3);
    EXPECT_FALSE(prints[0] == prints[1]) << "the speed changes the print";
    EXPECT_FALSE(prints[1] == prints[2]) << "the speed changes the print";
}

TEST_F(CreateInterlacedImageActionTest, AutoLoadTakesTheSettingOfTheStart) {
    // The last two cases change the setting between start and end; loaded follows atStart in all
    // four.
    struct Case {
        const char* name;
        bool atStart;
        bool afterwards;
        bool loaded;
    };
    const Case cases[] = {
        {"on", true, true, true},
        {"off", false, false, false},
        {"on at the start, off before the write", true, false, true},
        {"off at the start, on before the write", false, true, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input name and saved flag are reset in each round, since a case that loads its output
        // changes both.
        project->simulation()->setInputImageFileName(path("before.png"));
        project->setSaved(true);
        setSetting(SessionProperties::Options::AUTO_LOAD_INTERLACED_IMAGE, c.atStart);
        const QString output = path(QString("auto-%1.png").arg(++run));
        ModalHelper modal;
        modal.typeFileName(output);
        action.trigger();
        // Changed once trigger() has returned, so the expected result can only come from the value
        // read before that.
        setSetting(SessionProperties::Options::AUTO_LOAD_INTERLACED_IMAGE, c.afterwards);
        waitForTheJob();
        EXPECT_TRUE(QFile::exists(output));
        EXPECT_EQ(project->simulation()->inputImageFileName(), c.loaded ? output : path("before.png"));
        // Loading the output is an edit, so the project then counts as unsaved; without it the
        // flag stays set.
        EXPECT_EQ(project->saved(), !c.loaded);
    }
}

TEST_F(CreateInterlacedImageActionTest, AProjectReplacedMeanwhileIsLeftAlone) {
    std::shared_ptr<ProjectData> next = DataSerializer::createDefaultProject();
    ModalHelper modal;
    modal.typeFileName(path("replaced.png"));
    action.trigger();
    // The action gets another project while the job from the first is pending. The image is still
    // written, but neither project takes it as its input.
    action.setModel(next);
    waitForTheJob();
    EXPECT_TRUE(QFile::exists(path("replaced.png")));
    EXPECT_EQ(project->simulation()->inputImageFileName(), "");
    EXPECT_EQ(next->simulation()->inputImageFileName(), "");
    EXPECT_TRUE(project->saved());
}

TEST_F(CreateInterlacedImageActionTest, CancelOrCloseBeforeTheWriteLeavesNoFile) {
    // The name also picks the way out: one that starts with "Cancel" clicks the button, the other
    // closes the dialog.
    const std::pair<const char*, int> cases[] = {
        {"Cancel, one bar", 1}, {"Cancel, two bars", 2}, {"dialog closed", 1}};
    for (const auto& [name, rows] : cases) {
        SCOPED_TRACE(name);
        project->print()->setRows(rows);
        project->setSaved(true);
        // The first letter separates the two cases with one row, C for Cancel and d for dialog
        // closed.
        const QString output = path(QString("cancelled-%1-%2.png").arg(rows).arg(name[0]));
        ModalHelper modal;
        modal.typeFileName(output);
        {
            // Has to be created before the trigger. Its destructor frees the threads at the end of
            // this block, also when the assertion below leaves early, and only then can the job
            // start and find itself cancelled.
            BusyPool pool; // the job cannot begin before the user has cancelled
            action.trigger();
            QPointer<SimpleDialog> dialog = progressDialog();
            ASSERT_NE(dialog, nullptr);
            if (QString(name).startsWith("Cancel"))
                cancelButton(*dialog)->click();
            else
                dialog->close();
        }
        // The job still has to get its turn on the pool and end before the absence of the file
        // means anything.
        waitForTheJob();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_EQ(project->simulation()->inputImageFileName(), "");
        EXPECT_TRUE(project->saved());
        EXPECT_EQ(progressDialog(), nullptr);
    }
}

TEST_F(CreateInterlacedImageActionTest, AnUnreadableViewIsReportedInOneErrorBox) {
    // Overwrites the second view and keeps its name, so it is the content that cannot be read.
    QFile broken(path("views/b.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not an image");
    broken.close();
    // A known name shows afterwards that the failed job left the input image alone.
    project->simulation()->setInputImageFileName(path("before.png"));
    ModalHelper modal;
    // The progress dialog may be seen on its way; the box comes after it.
    ModalHelper::Action errorBox = [&modal, &errorBox](QWidget* window) {
        // On meeting the progress dialog the answer queues itself again, so it reaches the error
        // box however often the dialog is seen first. It refers to itself and to modal by
        // reference, so both must live until it has been used.
        if (window->windowTitle() == "Interlacing")
            return void(modal.answer(errorBox));
        ModalHelper::clickButton(window, "OK");
    };
    modal.typeFileName(path("broken.png")).answer(errorBox);
    action.trigger();
    waitForTheJob();
    // Fatal, because last() below needs the box to have been seen.
    ASSERT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 20000)) << "waiting for the error box";
    const ModalHelper::Window box = modal.seen().last();
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_TRUE(box.text.startsWith("Cannot read view")) << box.text.toStdString();
    // The progress window may be among the windows seen, so boxes are counted by title instead of
    // taking the length of the list.
    EXPECT_EQ(std::ranges::count(modal.seen(), QString("Error"), &ModalHelper::Window::title), 1);
    EXPECT_FALSE(QFile::exists(path("broken.png")));
    EXPECT_EQ(project->simulation()->inputImageFileName(), path("before.png"));
}

// A view that is no regular file ends the job at once with its reason in the
// error box; nothing blocks a pool thread or keeps the progress window up.
TEST_F(CreateInterlacedImageActionTest, ViewsThatAreNotRegularFilesAreReportedWithTheirReason) {
    const std::vector<specialfiles::Kind> kinds = specialfiles::irregularViews();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const specialfiles::Kind& kind = kinds[k];
        SCOPED_TRACE(kind.name);
        // Each kind gets a folder of its own, so its b.png cannot collide with that of another
        // round or with the ordinary views.
        const QString folder = path(QString("kind%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(kind.make(folder, "b.png"));
        // Only the second entry is redirected, and each round replaces the path of the one before;
        // the first and third views stay readable.
        project->print()->image()->files()->item(1)->setFilePath(folder + "/b.png");
        ModalHelper modal;
        ModalHelper::Action errorBox = [&modal, &errorBox](QWidget* window) {
            if (window->windowTitle() == "Interlacing")
                return void(modal.answer(errorBox));
            ModalHelper::clickButton(window, "OK");
        };
        modal.typeFileName(path(QString("print%1.png").arg(k))).answer(errorBox);
        action.trigger();
        waitForTheJob();
        specialfiles::releaseReaders(folder + "/b.png");
        ASSERT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 20000)) << "waiting for the error box";
        EXPECT_EQ(modal.seen().last().title, "Error");
        EXPECT_EQ(modal.seen().last().text,
                  QString("Cannot read view %1/b.png: %2").arg(folder, kind.reason));
        EXPECT_EQ(progressDialog(), nullptr);
        // A thread stuck on opening or reading the view would keep this number above zero. It is
        // polled because a thread may need a moment to return to the pool after its job has been
        // counted off.
        EXPECT_TRUE(
            waitUntilEqual([] { return QThreadPool::globalInstance()->activeThreadCount(); }, 0, 5000))
            << "waiting for the pool's threads to be idle";
        EXPECT_FALSE(QFile::exists(path(QString("print%1.png").arg(k))));
    }
}
