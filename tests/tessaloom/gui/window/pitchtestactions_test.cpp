/*
 * Runs the mechanical and optical pitch test actions by trigger() and by createPitchTest(), and
 * checks their dialogs, the payloads made from the data, the written images and the pausing of the
 * simulation. The fixture puts both actions on one window and one SimulationMediator, and appends
 * what its pause signal carries to a list, so a finished run reads true, then false. Jobs run on a
 * pool, so a test first waits for the jobs and then polls for the resume, which may come after a
 * job has left the count. Answers to modal dialogs have to be queued before the call that opens
 * them.
 */
#include "tessaloom/gui/window/jobfixtures.h"
#include "tessaloom/gui/window/mechanicalpitchtestaction.h"
#include "tessaloom/gui/window/opticalpitchtestaction.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "common/gui/simpledialog.h"
#include "data/mechanicalpitchtestdata.h"
#include "data/opticalpitchtestdata.h"
#include "interlacer/mechanicalpitchtestworkerpayload.h"
#include "interlacer/opticalpitchtestworkerpayload.h"
#include "render/simulationmediator.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QFile>
#include <QImage>
#include <QMainWindow>

namespace {

// Serves both data classes, as they share these string setters. The checks below depend on the
// values: pitch 50 becomes size 1/50 = 0.02, and 300 x 2 by 200 x 1 gives an image of 600 by 200
// pixels.
template <typename Data>
void fillIn(Data& data) {
    data.setStartPitch("50");
    data.setEndPitch("60");
    data.setHorizontalResolution("300");
    data.setVerticalResolution("200");
    data.setWidth("2");
    data.setHeight("1");
}

// Both actions on one window, each with filled-in data and a hub whose pauses are recorded.
class PitchTestActionsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        fillIn(*mechanicalData);
        fillIn(*opticalData);
        mechanical.setModel(mechanicalData);
        optical.setModel(opticalData);
        mechanical.setSimulationMediator(hub);
        optical.setSimulationMediator(hub);
        // Keeps every value in the order sent, so a doubled pause or resume shows up as an extra
        // entry and not just as a wrong last state.
        QObject::connect(hub.get(), &SimulationMediator::pause, [this](bool paused) { pauses << paused; });
    }
    // A job still running must not outlive the window, the actions and the hub it reports to.
    void TearDown() override { waitForJobs(); }

    QList<PitchTestAction*> actions() { return {&mechanical, &optical}; }

    // Declared ahead of the actions that get its address: members are destroyed in reverse order,
    // so the window outlives them.
    QMainWindow window;
    MechanicalPitchTestAction mechanical{&window};
    OpticalPitchTestAction optical{&window};
    std::shared_ptr<MechanicalPitchTestData> mechanicalData = std::make_shared<MechanicalPitchTestData>();
    std::shared_ptr<OpticalPitchTestData> opticalData = std::make_shared<OpticalPitchTestData>();
    std::shared_ptr<SimulationMediator> hub = std::make_shared<SimulationMediator>();
    QList<bool> pauses;
};

TEST_F(PitchTestActionsTest, Texts) {
    EXPECT_EQ(mechanical.text(), "Mechanical pitch test...");
    EXPECT_EQ(mechanical.statusTip(), "Open mechanical pitch test dialog");
    EXPECT_EQ(optical.text(), "Optical pitch test...");
    EXPECT_EQ(optical.statusTip(), "Open optical pitch test dialog");
    for (PitchTestAction* action : actions()) {
        EXPECT_FALSE(action->isCheckable());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
}

TEST_F(PitchTestActionsTest, PayloadsFromTheData) {
    const MechanicalPitchTestWorkerPayload m =
        MechanicalPitchTestAction::createPayload(*mechanicalData, "m.png");
    EXPECT_EQ(m.outputFile(), "m.png");
    EXPECT_DOUBLE_EQ(m.lensSizeStart(), 0.02);
    // 1/60 is 0.0166666..., about 3.3e-7 away from the rounded literal and so within the
    // tolerance.
    EXPECT_NEAR(m.lensSizeEnd(), 0.016667, 1e-6);
    EXPECT_EQ(m.horizontalResolution(), 300);
    EXPECT_EQ(m.verticalResolution(), 200);
    EXPECT_EQ(m.width(), 2);
    EXPECT_EQ(m.height(), 1);

    // The type is matched in its exact letter case: "black_and_white" ends up as COLOR, which is
    // also the fallback for text that is not recognised.
    const std::pair<const char*, ColorImageType> types[] = {
        {"BLACK_AND_WHITE", ColorImageType::BLACK_AND_WHITE},
        {"COLOR", ColorImageType::COLOR},
        {"", ColorImageType::COLOR},
        {"black_and_white", ColorImageType::COLOR}};
    for (const auto& [text, type] : types) {
        SCOPED_TRACE(text);
        opticalData->setType(text);
        const OpticalPitchTestWorkerPayload o = OpticalPitchTestAction::createPayload(*opticalData, "o.png");
        EXPECT_EQ(o.type(), type);
        EXPECT_DOUBLE_EQ(o.cellSizeStart(), 0.02);
        EXPECT_NEAR(o.cellSizeEnd(), 0.016667, 1e-6);
        EXPECT_EQ(o.horizontalResolution(), 300);
        EXPECT_EQ(o.height(), 1);
    }
}

TEST_F(PitchTestActionsTest, CancellingEitherDialogStartsNothing) {
    for (PitchTestAction* action : actions()) {
        SCOPED_TRACE(action->text().toStdString());
        {
            ModalHelper modal;
            modal.cancel();
            action->trigger();
            EXPECT_TRUE(modal.allAnswered());
        }
        {
            ModalHelper modal;
            // Second round: the pitch test dialog is accepted, and the cancel then meets the file
            // dialog, which is why seen(1) is the one examined.
            modal.answer([](QWidget* dialog) { buttonOf(*dialog, "Generate")->click(); }).cancel();
            action->trigger();
            EXPECT_TRUE(modal.allAnswered());
            EXPECT_EQ(modal.seen(1).title, "Select pitch test file name");
            EXPECT_EQ(modal.seen(1).nameFilters, QStringList{"Image (*.png)"});
        }
        EXPECT_EQ(RunningJobs::instance().count(), 0);
    }
    // The list is not cleared between rounds, so a pause from any of the four cancelled attempts
    // would still be in it.
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(PitchTestActionsTest, AGeneratedTestIsWrittenWhileTheSimulationPauses) {
    for (PitchTestAction* action : actions()) {
        SCOPED_TRACE(action->text().toStdString());
        pauses.clear();
        // The first four letters give each action its own file, "Mech.png" and "Opti.png", so the
        // second round cannot pass on the image of the first.
        const QString output = path(action->text().left(4) + ".png");
        ModalHelper modal;
        modal
            .answer([](QWidget* dialog) {
                EXPECT_TRUE(dialog->windowTitle().endsWith("pitch test"));
                buttonOf(*dialog, "Generate")->click();
            })
            .typeFileName(output);
        action->trigger();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(pauses, QList<bool>{true}) << "paused before the job runs";
        auto* progress = window.findChild<SimpleDialog*>();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->windowTitle(), "Generating pitch test");
        waitForJobs();
        // The resume is polled for, as it may reach the list only after the job count has dropped
        // to zero.
        EXPECT_TRUE(waitUntilEqual([&] { return pauses; }, QList<bool>{true, false}))
            << "waiting for the resume";
        const QImage written(output);
        EXPECT_EQ(written.size(), QSize(600, 200));
    }
}

TEST_F(PitchTestActionsTest, InterruptedAndFailedJobsResumeTheSimulation) {
    for (PitchTestAction* action : actions()) {
        SCOPED_TRACE(action->text().toStdString());
        {
            pauses.clear();
            const QString output = path("interrupted.png");
            {
                // Keeps the job from starting until this block ends, so Cancel is certain to come
                // first and the job begins already interrupted.
                BusyPool pool;
                action->createPitchTest(output);
                auto* progress = window.findChild<SimpleDialog*>();
                ASSERT_NE(progress, nullptr);
                buttonOf(*progress, "Cancel")->click();
            }
            waitForJobs();
            EXPECT_TRUE(waitUntilEqual([&] { return pauses; }, QList<bool>{true, false}))
                << "waiting for the resume";
            EXPECT_FALSE(QFile::exists(output));
        }
        {
            pauses.clear();
            ModalHelper modal;
            // The progress window may be seen on its way; the box comes after it.
            ModalHelper::Action errorBox = [&modal, &errorBox](QWidget* window) {
                if (window->windowTitle() == "Generating pitch test")
                    return void(modal.answer(errorBox));
                ModalHelper::clickButton(window, "OK");
            };
            modal.answer(errorBox);
            // The folder does not exist, so the job fails when it writes its image.
            action->createPitchTest(path("no/such/folder/failed.png"));
            waitForJobs();
            // The box can open after the job has ended, so its answer is waited for separately, up
            // to 20 seconds.
            EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 20000)) << "waiting for the error box";
            ASSERT_FALSE(modal.seen().isEmpty());
            EXPECT_EQ(modal.seen().last().title, "Error");
            EXPECT_EQ(pauses, (QList<bool>{true, false}));
        }
    }
}

TEST_F(PitchTestActionsTest, TwoOverlappingJobsResumeOnceTheLastHasEnded) {
    {
        BusyPool pool;
        mechanical.createPitchTest(path("first.png"));
        optical.createPitchTest(path("second.png"));
        // Two jobs are queued but only one pause was sent. The resume must likewise come once,
        // after the second job, and not when the first one ends.
        EXPECT_EQ(pauses, QList<bool>{true});
        EXPECT_EQ(RunningJobs::instance().count(), 2);
    }
    waitForJobs();
    EXPECT_TRUE(waitUntilEqual([&] { return pauses; }, QList<bool>{true, false})) << "waiting for the resume";
    EXPECT_TRUE(QFile::exists(path("first.png")));
    EXPECT_TRUE(QFile::exists(path("second.png")));
}

TEST_F(PitchTestActionsTest, WithoutDataNothingOpens) {
    MechanicalPitchTestAction bare(&window);
    ModalHelper modal(std::chrono::milliseconds(300));
    bare.trigger();
    // Lets events queued by the trigger run, so that a dialog opened late would be noticed too.
    QueuedEvents::deliver(50);
    EXPECT_TRUE(modal.seen().isEmpty());
}

} // namespace
