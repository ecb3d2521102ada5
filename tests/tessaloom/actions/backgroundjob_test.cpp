#include "tessaloom/actions/backgroundjob.h"

#include "tessaloom/actions/runningjobs.h"

#include "common/status.h"
#include "common/statuscontroller.h"
#include "render/simulationmediator.h"
#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/simpledialog.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"
#include "support/windowclosing.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>

namespace {

Status report(Status::State state, const QString& message = {}) {
    Status status;
    status.setState(state);
    status.setMessage(message);
    return status;
}

// How a job ends: the reports its run gives, one given on the GUI thread after the future has
// ended, a stage interrupted beforehand, and the error box that should follow.
struct Ending {
    const char* name;
    QList<Status> reports;
    std::optional<Status> lateReport;
    bool stageInterrupted;
    QString box; // the error box's text; empty: no box
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

// One job on a hub whose pauses are recorded; the window's error boxes are collected.
class BackgroundJobTest : public ::testing::TestWithParam<Ending> {
protected:
    BackgroundJobTest() {
        QObject::connect(hub.get(), &SimulationMediator::pause, &context,
                         [this](bool paused) { pauses << paused; });
    }

    void start(const QList<Status>& reports) {
        worker = new QObject();
        BackgroundJob::start({.context = &context,
                              .parent = &window,
                              .title = "Job",
                              .iconName = "video",
                              .controller = controller,
                              .hub = hub,
                              .stages = {stage}},
                             worker, [controller = controller, reports] {
                                 for (const Status& status : reports)
                                     controller->setStatus(status);
                             });
    }

    QWidget window;
    QObject context;
    std::shared_ptr<StatusController> controller = std::make_shared<StatusController>();
    std::shared_ptr<StatusController> stage = std::make_shared<StatusController>();
    std::shared_ptr<SimulationMediator> hub = std::make_shared<SimulationMediator>();
    QPointer<QObject> worker;
    QList<bool> pauses;
};

TEST_P(BackgroundJobTest, ResumesOnceAndShowsAFailureInOneBox) {
    const Ending& ending = GetParam();
    ModalHelper modal;
    // The progress window may be seen on its way; the box comes after it.
    ModalHelper::Action errorBox = [&modal, &errorBox](QWidget* shown) {
        if (shown->windowTitle() == "Job")
            return void(modal.answer(errorBox));
        ModalHelper::clickButton(shown, "OK");
    };
    if (!ending.box.isEmpty())
        modal.answer(errorBox);
    if (ending.stageInterrupted)
        stage->interrupt();

    start(ending.reports);
    EXPECT_EQ(pauses, QList<bool>{true}) << "paused before the job runs";
    ASSERT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 20000))
        << "waiting for the running jobs to end";
    EXPECT_TRUE(waitUntil([&] { return worker.isNull(); })) << "waiting for the worker to be deleted";
    EXPECT_TRUE(waitUntilEqual([&] { return pauses; }, QList<bool>{true, false})) << "waiting for the resume";
    if (ending.lateReport)
        controller->setStatus(*ending.lateReport);
    QTest::qWait(50);

    QStringList boxes;
    for (const auto& seen : modal.seen())
        if (seen.title == "Error")
            boxes << seen.text;
    EXPECT_EQ(boxes, ending.box.isEmpty() ? QStringList{} : QStringList{ending.box});
    EXPECT_EQ(pauses, (QList<bool>{true, false})) << "resumed once";
    EXPECT_TRUE(modal.allAnswered());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BackgroundJobTest,
    ::testing::Values(
        Ending{"completed", {report(Status::Completed)}, {}, false, {}}, Ending{"silent", {}, {}, false, {}},
        Ending{"failedTwice",
               {report(Status::Failed, "disk full"), report(Status::Failed, "again")},
               {},
               false,
               "disk full"},
        Ending{"failedAfterTheFuture", {}, report(Status::Failed, "late"), false, "late"},
        Ending{"failedWhileAStageWasInterrupted", {report(Status::Failed, "broken off")}, {}, true, {}}),
    [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

} // namespace

// Escape or the title bar's close while the job runs cancels it as the Cancel button does, whatever
// the window shows: every controller of the job is interrupted and no box follows.
TEST(BackgroundJobCloseTest, ClosingTheWindowOfARunningJobInterruptsItsControllers) {
    const struct {
        const char* name;
        void (*close)(QWidget&);
    } ways[] = {{"Escape", WindowClosing::byEscape}, {"title bar", WindowClosing::byTitleBar}};
    for (const bool twoBars : {false, true}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(twoBars ? "two bars" : "one bar") + ", closed by " + way.name);
            QWidget window;
            window.show();
            QObject context;
            auto controller = std::make_shared<StatusController>();
            auto stage = std::make_shared<StatusController>();
            QWidget* content = nullptr;
            if (twoBars) {
                auto* waiting = new AdvancedWaitingWidget();
                waiting->setPrimaryStatusController(controller);
                waiting->setSecondaryStatusController(stage);
                content = waiting;
            }
            auto gate = std::make_shared<QSemaphore>();
            auto sawCancel = std::make_shared<std::atomic<bool>>(false);
            ModalHelper modal;
            modal.leaveAlone("Job"); // a failure box would be seen
            BackgroundJob::start({.context = &context,
                                  .parent = &window,
                                  .title = "Job",
                                  .iconName = "video",
                                  .controller = controller,
                                  .stages = {stage},
                                  .waitingWidget = content},
                                 new QObject(), [controller, stage, gate, sawCancel] {
                                     gate->acquire();
                                     *sawCancel = controller->isInterrupted() && stage->isInterrupted();
                                     controller->setStatus(*sawCancel ? report(Status::Interrupted)
                                                                      : report(Status::Failed, "ran on"));
                                 });
            QPointer<SimpleDialog> progress = window.findChild<SimpleDialog*>();
            ASSERT_NE(progress, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return progress && progress->isVisible(); }, 20000));
            way.close(*progress);
            EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }));
            gate->release();
            ASSERT_TRUE(QTest::qWaitFor([] { return RunningJobs::instance().count() == 0; }, 20000));
            QueuedEvents::deliver(50);
            EXPECT_TRUE(*sawCancel);
            EXPECT_TRUE(modal.seen().isEmpty());
        }
    }
}
