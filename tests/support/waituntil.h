#pragma once

#include "support/qtprinters.h"

#include <QTest>

#include <gtest/gtest.h>

// Waits while delivering events, for GoogleTest's assertions: ASSERT_TRUE(waitUntil(...)) << "what was
// awaited". Qt Test's QTRY_ macros are no use here: on a timeout they write to Qt Test's own log and return,
// so a GoogleTest body would pass without its remaining checks.

// Until condition() holds, or timeoutMs has passed.
template <typename Condition>
testing::AssertionResult waitUntil(Condition condition, int timeoutMs = 5000) {
    if (QTest::qWaitFor(condition, timeoutMs))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not met within " << timeoutMs << " ms";
}

// Until value() equals expected; a timeout reports the value last seen.
template <typename Value, typename Expected>
testing::AssertionResult waitUntilEqual(Value value, const Expected& expected, int timeoutMs = 5000) {
    if (QTest::qWaitFor([&] { return value() == expected; }, timeoutMs))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the value is " << testing::PrintToString(value()) << ", not "
           << testing::PrintToString(expected) << ", after " << timeoutMs << " ms";
}
