/*
 * Checks the status value, its builder and the controller that passes reports and interruption on.
 * Builder tests compare built values, and controller tests count signals with a spy or receive a
 * report sent from a pool thread. Together they pin that repeated calls are signalled again and
 * that a report is a snapshot of the moment it was sent.
 */
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

TEST(StatusTest, BuilderStartsFromDefaults) {
    const Status status = StatusBuilder::builder()->build();
    EXPECT_EQ(status, Status());
    EXPECT_TRUE(status.isIndeterminate());
    EXPECT_FALSE(status.isInterruptible());
    EXPECT_FALSE(status.isInterrupted());
    EXPECT_EQ(status.getValue(), 0);
    EXPECT_TRUE(status.getMessage().isEmpty());
    EXPECT_TRUE(status.getDescription().isEmpty());
    EXPECT_EQ(status.getState(), Status::Initial);
}

TEST(StatusTest, BuilderBuildsAgainAndValueIsNotClamped) {
    auto builder = StatusBuilder::builder();
    // 150 lies above a percentage range on purpose: the builder passes it on unchanged.
    builder->setMessage("Step")->setValue(150)->setState(Status::Running);
    const Status first = builder->build();
    EXPECT_EQ(first, builder->build());
    builder->setDescription("more");
    const Status second = builder->build();
    // Each build returns a separate value, so changing the builder afterwards leaves the earlier
    // status alone.
    EXPECT_TRUE(first.getDescription().isEmpty());
    EXPECT_EQ(second.getDescription(), "more");
    EXPECT_EQ(second.getValue(), 150);
}

TEST(StatusControllerTest, InterruptAndResetFlag) {
    StatusController controller;
    QSignalSpy spy(&controller, &StatusController::interrupted);
    EXPECT_FALSE(controller.isInterrupted());
    controller.interrupt();
    controller.interrupt();
    EXPECT_TRUE(controller.isInterrupted());
    // The second interrupt signals again although the flag was already set, while reset() below
    // clears the flag silently.
    EXPECT_EQ(spy.count(), 2);
    controller.reset();
    EXPECT_FALSE(controller.isInterrupted());
    EXPECT_EQ(spy.count(), 2);
}

TEST(StatusControllerTest, EverySetStatusEmits) {
    StatusController controller;
    QSignalSpy spy(&controller, &StatusController::status);
    const Status report = StatusBuilder::builder()->setMessage("same")->build();
    controller.setStatus(report);
    controller.setStatus(report);
    EXPECT_EQ(spy.count(), 2);
}

TEST(StatusControllerTest, ReportFromPoolThreadArrivesIntact) {
    StatusController controller;
    // The receiver lives in the test's thread, so a signal emitted on a pool thread is queued for
    // it and not run on the pool.
    QObject receiver;
    Status received;
    QObject::connect(&controller, &StatusController::status, &receiver, [&](Status s) { received = s; });
    QtConcurrent::run([&controller] {
        // Each field set here differs from its default, so a field lost on the way would show up
        // in the checks.
        Status local = StatusBuilder::builder()
                           ->setMessage("msg")
                           ->setDescription("desc")
                           ->setValue(42)
                           ->setInterruptible(true)
                           ->setIndeterminate(false)
                           ->setInterrupted(true)
                           ->setState(Status::Failed)
                           ->build();
        controller.setStatus(local);
        // Changed after sending: the receiver must still see "msg".
        local.setMessage("changed");
    }).waitForFinished();
    // Delivers the queued signal; until then received holds its defaults.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.getMessage(), "msg");
    EXPECT_EQ(received.getDescription(), "desc");
    EXPECT_EQ(received.getValue(), 42);
    EXPECT_TRUE(received.isInterruptible());
    EXPECT_FALSE(received.isIndeterminate());
    EXPECT_TRUE(received.isInterrupted());
    EXPECT_EQ(received.getState(), Status::Failed);
}
