/*
 * Closes the window through closeAnsweringYes() with and without unsaved changes and with and
 * without a running job, and checks that no warning is shown and no job is left. The job is a real
 * pool task that loops until its controller is interrupted, so the window can only finish closing
 * the jobs by interrupting it.
 */
#include "common/statuscontroller.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include <QtConcurrent>

#include <atomic>
#include <optional>

namespace {
// A job on the pool that runs until interrupted.
class InterruptibleJob {
public:
    InterruptibleJob() {
        RunningJobs::instance().add(QtConcurrent::run([this] {
                                        while (!m_controller->isInterrupted() && !m_released)
                                            QThread::msleep(5);
                                    }),
                                    {m_controller});
    }
    // The task reads this object's members through the captured pointer, so it must have ended
    // before they are destroyed. The release flag ends it even when nobody interrupted it.
    ~InterruptibleJob() {
        m_released = true;
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 10000))
            << "waiting for the running jobs to end";
    }
    bool interrupted() const { return m_controller->isInterrupted(); }

private:
    std::shared_ptr<StatusController> m_controller = std::make_shared<StatusController>();
    // Atomic because the destructor sets it on the test's thread while the pool thread reads it.
    std::atomic<bool> m_released = false;
};

class TessaloomWindowSignalsTest : public WindowFixture {};

// The close of a termination signal: every question the closing would ask is
// taken as Yes, none is shown.
TEST_F(TessaloomWindowSignalsTest, ClosingAnsweringYesAsksNothingAndStopsTheJobs) {
    const struct {
        bool saved;
        bool jobRunning;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "saved " << c.saved << ", job " << c.jobRunning);
        TessaloomWindow window(QString{});
        window.show();
        if (!c.saved)
            window.project()->print()->setWidth("4");
        // Declared after the window, so it is destroyed first and its task has ended before the
        // window goes.
        std::optional<InterruptibleJob> job;
        if (c.jobRunning)
            job.emplace();
        ModalHelper modal(std::chrono::milliseconds(500));
        window.closeAnsweringYes();
        EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }, 10000))
            << "waiting for the window to close";
        // Looks only for the title "Warning", so other windows shown while closing do not fail the
        // row.
        for (const ModalHelper::Window& seen : modal.seen())
            EXPECT_NE(seen.title, "Warning") << seen.text.toStdString();
        EXPECT_EQ(RunningJobs::instance().count(), 0);
        // The job's destructor has not run yet, so an interruption seen here came from the
        // closing.
        if (job) {
            EXPECT_TRUE(job->interrupted());
        }
    }
}
} // namespace
