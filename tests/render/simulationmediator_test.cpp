/*
 * Checks that the mediator passes its signals on in the order they are emitted, and that nested
 * pause requests are counted so that only the outermost pair is announced.
 */
#include "render/simulationmediator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SimulationMediator, CarriesItsFourSignalsInOrder) {
    SimulationMediator hub;
    QStringList order;
    QObject::connect(&hub, &SimulationMediator::init, [&] { order << "init"; });
    QObject::connect(&hub, &SimulationMediator::create, [&] { order << "create"; });
    QObject::connect(&hub, &SimulationMediator::reset, [&] { order << "reset"; });
    QObject::connect(&hub, &SimulationMediator::pause,
                     [&](bool paused) { order << (paused ? "pause" : "resume"); });
    emit hub.init();
    emit hub.create();
    emit hub.pause(true);
    emit hub.pause(false);
    emit hub.reset();
    EXPECT_EQ(order, (QStringList{"init", "create", "pause", "resume", "reset"}));

    const QMetaObject* meta = hub.metaObject();
    // The offset skips the methods inherited from QObject. Signals are numbered in the order of
    // their declaration, so moving or adding one in the class changes what these indices find.
    const int first = meta->methodOffset();
    ASSERT_EQ(meta->methodCount() - first, 4);
    EXPECT_EQ(meta->method(first).name(), "init");
    EXPECT_EQ(meta->method(first + 3).methodSignature(), "pause(bool)");
    EXPECT_EQ(meta->method(first + 3).parameterNames().value(0), "paused");
}

TEST(SimulationMediator, OverlappingJobsPauseOnceAndResumeAfterTheLast) {
    SimulationMediator hub;
    QList<bool> pauses;
    QObject::connect(&hub, &SimulationMediator::pause, [&](bool paused) { pauses << paused; });
    // The count goes 1, 2, 1, 0, and a signal is expected only on leaving and on reaching zero.
    hub.beginPause();
    hub.beginPause();
    hub.endPause();
    EXPECT_EQ(pauses, (QList<bool>{true})) << "the first job to end must not resume the render";
    hub.endPause();
    hub.endPause(); // one end too many changes nothing
    EXPECT_EQ(pauses, (QList<bool>{true, false}));
    EXPECT_EQ(hub.pausingJobs(), 0);
    // Had the surplus end taken the count below zero, this call would only bring it back to zero
    // and no pause would be signalled.
    hub.beginPause();
    EXPECT_EQ(pauses, (QList<bool>{true, false, true}));
}
