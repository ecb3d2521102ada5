#include "common/gui/simpledialog.h"
#include "common/statuscontroller.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/window/jobfixtures.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include <QPromise>
#include <QTest>

#include <memory>

namespace {
// A running job that ends when the test says so, on the GUI thread.
class HeldJob {
public:
    HeldJob() {
        m_promise.start();
        RunningJobs::instance().add(m_promise.future(), {m_controller});
    }
    ~HeldJob() { end(); }
    void end() {
        if (m_ended)
            return;
        m_ended = true;
        m_promise.finish();
    }
    // Ends it and lets the running jobs hear of it.
    void endAndWait() {
        end();
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 10000))
            << "waiting for the running jobs to end";
    }
    bool interrupted() const { return m_controller->isInterrupted(); }

private:
    QPromise<void> m_promise;
    std::shared_ptr<StatusController> m_controller = std::make_shared<StatusController>();
    bool m_ended = false;
};

class TessaloomWindowJobsClosingTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = std::make_unique<TessaloomWindow>(QString{});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->project()->setSaved(true);
    }
    void TearDown() override {
        waitForJobs();
        window.reset();
    }
    static SimpleDialog* stoppingDialog(const TessaloomWindow& window) {
        for (auto* dialog : window.findChildren<SimpleDialog*>())
            if (dialog->windowTitle() == "Stopping jobs" && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    std::unique_ptr<TessaloomWindow> window;
};

constexpr const char* JobQuestion = "A job is still running. Cancel it and exit?";

// The last job ends while the question is open or just after it is answered: the answer
// decides from the jobs still running, so Yes closes at once and No leaves the window open.
TEST_F(TessaloomWindowJobsClosingTest, AJobEndingAroundTheQuestionIsNoLongerWaitedFor) {
    const struct {
        const char* name;
        const char* answer;
        bool heardBeforeTheAnswer;
        bool closes;
    } cases[] = {
        {"ends during the question, Yes", "Yes", true, true},
        {"ends during the question, No", "No", true, false},
        {"ends between Yes and the wait", "Yes", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->show();
        HeldJob held;
        ModalHelper modal(std::chrono::milliseconds(3000));
        modal.answer([&](QWidget* box) {
            if (c.heardBeforeTheAnswer)
                held.endAndWait();
            else
                held.end();
            ModalHelper::clickButton(box, c.answer);
        });
        window->close();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).text, JobQuestion);
        EXPECT_TRUE(waitUntilEqual([&] { return window->isVisible(); }, !c.closes, 2000))
            << "waiting for the window to close or stay open";
        EXPECT_EQ(stoppingDialog(*window), nullptr) << "no waiting after the last job ended";
        held.endAndWait();
        if (!c.closes) {
            // Nothing runs any more: the next close asks nothing.
            ModalHelper none(std::chrono::milliseconds(500));
            window->close();
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(none.seen().isEmpty());
        }
    }
}

// Yes with the job still running interrupts it and waits; a second close meanwhile is ignored,
// and the window closes once the job has ended.
TEST_F(TessaloomWindowJobsClosingTest, ASecondCloseDuringTheWaitIsIgnored) {
    HeldJob job;
    ModalHelper modal(std::chrono::seconds(20));
    modal.pressButton("Yes").answer([](QWidget*) {}); // the waiting dialog, closed by the window
    window->close();
    ASSERT_TRUE(waitUntil([&] { return stoppingDialog(*window) != nullptr; }, 5000))
        << "waiting for the stopping dialog";
    ASSERT_TRUE(waitUntilEqual([&] { return modal.seen().size(); }, qsizetype(2), 5000))
        << "waiting for the question and the stopping dialog";
    EXPECT_TRUE(job.interrupted());
    EXPECT_TRUE(window->isVisible());

    window->close();
    EXPECT_TRUE(window->isVisible()) << "still waiting";
    EXPECT_EQ(modal.seen().size(), 2) << "the second close asks nothing";

    job.endAndWait();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 5000)) << "waiting for the window to close";
    EXPECT_TRUE(waitUntilEqual([&] { return stoppingDialog(*window); }, nullptr, 5000))
        << "waiting for the stopping dialog to go";
    EXPECT_TRUE(modal.allAnswered());
}

// Giving up the wait (Cancel or the waiting dialog's close button) ends the waiting state:
// the window stays open, and a later close is handled afresh.
TEST_F(TessaloomWindowJobsClosingTest, LeavingTheWaitLetsTheWindowCloseLater) {
    for (const bool cancelButton : {true, false}) {
        SCOPED_TRACE(cancelButton ? "Cancel" : "dialog closed");
        window->show();
        HeldJob held;
        {
            ModalHelper modal(std::chrono::seconds(5));
            modal.pressButton("Yes").answer([cancelButton](QWidget* dialog) {
                if (cancelButton)
                    ModalHelper::clickButton(dialog, "Cancel");
                else
                    dialog->close();
            });
            window->close();
            EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 5000)) << "waiting for the answers";
        }
        EXPECT_TRUE(waitUntilEqual([&] { return stoppingDialog(*window); }, nullptr, 5000))
            << "waiting for the stopping dialog to go";
        EXPECT_TRUE(window->isVisible());
        held.endAndWait();
        EXPECT_TRUE(window->isVisible()) << "the wait was given up: nothing closes by itself";

        ModalHelper none(std::chrono::milliseconds(500));
        window->close();
        EXPECT_FALSE(window->isVisible()) << "a close after the wait is not ignored";
        EXPECT_TRUE(none.seen().isEmpty());
    }
}
} // namespace
