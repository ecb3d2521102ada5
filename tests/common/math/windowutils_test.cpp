#include "common/math/windowutils.h"

#include <gtest/gtest.h>

#include <ostream>

template <typename T>
void PrintTo(const Window<T>& w, std::ostream* os) {
    *os << "(" << w.getX() << ", " << w.getY() << ", " << w.getWidth() << " x " << w.getHeight() << ")";
}

TEST(WindowUtilsTest, IntersectUnsignedWindows) {
    using W = Window<unsigned int>;
    struct Case {
        const char* what;
        W a, b, expected;
    };
    const Case cases[] = {
        {"itself", W(3, 4, 10, 20), W(3, 4, 10, 20), W(3, 4, 10, 20)},
        {"same corner", W(3, 4, 10, 20), W(3, 4, 5, 30), W(3, 4, 5, 20)},
        {"side by side, apart", W(0, 0, 10, 10), W(15, 0, 10, 10), W(15, 0, 0, 10)},
        {"apart, order swapped", W(15, 0, 10, 10), W(0, 0, 10, 10), W(15, 0, 0, 10)},
        {"touching", W(0, 0, 10, 10), W(10, 2, 10, 10), W(10, 2, 0, 8)},
        {"partial overlap", W(0, 0, 10, 10), W(6, 7, 10, 10), W(6, 7, 4, 3)},
        {"contained", W(0, 0, 100, 100), W(20, 30, 5, 6), W(20, 30, 5, 6)},
        {"strip below the target", W(50, 50, 900, 700), W(50, 1074, 900, 1024), W(50, 1074, 900, 0)},
        {"last strip shorter", W(50, 50, 900, 1100), W(50, 1074, 900, 1024), W(50, 1074, 900, 76)},
        {"empty window", W(5, 5, 0, 0), W(0, 0, 10, 10), W(5, 5, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowUtils::intersect(c.a, c.b), c.expected);
    }
}

TEST(WindowUtilsTest, IntersectSignedWindowsAndIntervals) {
    EXPECT_EQ(WindowUtils::intersect(Window<int>(-10, -5, 20, 10), Window<int>(0, 0, 30, 30)),
              Window<int>(0, 0, 10, 5));
    EXPECT_EQ(WindowUtils::intersect(Window<int>(-10, 0, 5, 5), Window<int>(0, 0, 5, 5)),
              Window<int>(0, 0, 0, 5));
    struct Case {
        Interval<int> a, b, expected;
    };
    const Case cases[] = {
        {{0, 10}, {5, 10}, {5, 5}}, {{5, 10}, {0, 10}, {5, 5}},  {{0, 10}, {10, 3}, {10, 0}},
        {{0, 3}, {10, 3}, {10, 0}}, {{-4, 8}, {-2, 2}, {-2, 2}},
    };
    for (const Case& c : cases) {
        const Interval<int> result = WindowUtils::intersect(c.a, c.b);
        EXPECT_EQ(result, c.expected) << c.a.getStart() << "+" << c.a.getLength() << " and " << c.b.getStart()
                                      << "+" << c.b.getLength();
    }
}
