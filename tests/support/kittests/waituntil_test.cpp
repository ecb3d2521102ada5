#include "support/waituntil.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

// The wait delivers events: a value set by a queued call is seen.
TEST(WaitUntilTest, AValueSetByAQueuedCallIsSeen) {
    QObject context;
    int value = 0;
    QMetaObject::invokeMethod(&context, [&] { value = 1; }, Qt::QueuedConnection);
    EXPECT_TRUE(waitUntil([&] { return value == 1; }, 5000));
    QMetaObject::invokeMethod(&context, [&] { value = 2; }, Qt::QueuedConnection);
    EXPECT_TRUE(waitUntilEqual([&] { return value; }, 2, 5000));
}

// A timeout is a failure for GoogleTest, and names the value last seen.
TEST(WaitUntilTest, ATimeoutFailsAndNamesTheValueLastSeen) {
    const testing::AssertionResult met = waitUntil([] { return false; }, 20);
    EXPECT_FALSE(met);
    EXPECT_STREQ(met.message(), "not met within 20 ms");
    const testing::AssertionResult equal = waitUntilEqual([] { return QString("one"); }, QString("two"), 20);
    EXPECT_FALSE(equal);
    EXPECT_STREQ(equal.message(), "the value is \"one\", not \"two\", after 20 ms");
}
