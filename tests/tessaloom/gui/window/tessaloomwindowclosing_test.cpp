#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/window/jobfixtures.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "common/gui/simpledialog.h"
#include "data/mechanicalpitchtestdata.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/waituntil.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <iostream>

namespace {
class TessaloomWindowClosingTest : public WindowFixture {
protected:
    void TearDown() override { waitForJobs(); }
};

// A large pitch test started from the menu, its progress window up: closing the window (as the
// system's quit does past the modal progress window) asks, Yes cancels the job, waits for it and
// closes with no file and no error box left behind.
TEST_F(TessaloomWindowClosingTest, ClosingDuringAPitchTestCancelsItAndWaits) {
    TessaloomWindow window(QString{});
    window.show();
    auto data = window.project()->mechanicalPitchTest();
    data->setStartPitch("50");
    data->setEndPitch("60");
    data->setHorizontalResolution("300");
    data->setVerticalResolution("300");
    data->setWidth("30");
    data->setHeight("20");
    window.project()->setSaved(true);

    const QString output = path("large.png");
    {
        ModalHelper start;
        start.answer([](QWidget* dialog) { buttonOf(*dialog, "Generate")->click(); }).typeFileName(output);
        window.findChild<QAction*>("mechanicalPitchTestAction")->trigger();
        ASSERT_TRUE(start.allAnswered());
    }
    auto* progress = window.findChild<SimpleDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Generating pitch test");
    // Shown once the job has started on the pool.
    ASSERT_TRUE(waitUntil([&] { return progress->isVisible(); }, 20000)) << "waiting for the progress window";
    ASSERT_EQ(RunningJobs::instance().count(), 1);

    ModalHelper modal(std::chrono::milliseconds(1000));
    modal.leaveAlone("Generating pitch test").pressButton("Yes");
    QElapsedTimer timer;
    timer.start();
    window.close();
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }, 60000)) << "waiting for the window to close";
    std::cout << "closing during a 9000 x 6000 pitch test took " << timer.elapsed() << " ms\n";
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).text, "A job is still running. Cancel it and exit?");
    EXPECT_EQ(RunningJobs::instance().count(), 0);
    QTest::qWait(1500); // a late box would be seen, and closed with a failure, by the helper
    for (const auto& seen : modal.seen())
        EXPECT_NE(seen.title, "Error") << "no error box after the cancel";
    EXPECT_FALSE(QFile::exists(output));
}
} // namespace
