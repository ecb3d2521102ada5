#include "dialogsfixture.h"

#include "tessaloom/gui/dialogs/videoutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VideoUtilsTest, SweepsAreCentredAndStayWithinTheTotal) {
    struct Case {
        const char* name;
        double totalDegrees, stepDegrees;
        int frames;
        double startDegrees;
    };
    const Case cases[] = {
        {"40 at half a degree", 40.0, 0.5, 81, -20.0},
        {"30 at half a degree: the quotient is just below 60", 30.0, 0.5, 60, -14.75},
        {"10.6 by one degree", 10.6, 1.0, 11, -5.0},
        {"nothing to sweep", 0.0, 0.5, 1, 0.0},
        {"less than nothing", -0.6, 0.5, -1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double step = c.stepDegrees * RadiansPerDegree;
        const VideoParams params = VideoUtils::videoParams(c.totalDegrees * RadiansPerDegree, step);
        EXPECT_EQ(params.frames(), c.frames);
        EXPECT_NEAR(degrees(params.startAngle()), c.startDegrees, 1e-9);
        EXPECT_DOUBLE_EQ(params.angleIncrement(), step);
    }
}

TEST(VideoUtilsTest, AnaglyphSweepLeavesRoomForBothEyes) {
    const double eyes = VideoUtils::eyesAngle(VideoUtils::STANDARD_EYES_DISTANCE, 20.0);
    EXPECT_NEAR(degrees(eyes), 7.15, 0.005);
    const double step = 0.5 * RadiansPerDegree;
    const VideoParams params = VideoUtils::anaglyphVideoParams(30.0 * RadiansPerDegree, step, eyes);
    EXPECT_EQ(params.frames(), 46);
    EXPECT_NEAR(degrees(params.startAngle()), -11.25, 1e-9);
    const VideoParams plain = VideoUtils::videoParams(30.0 * RadiansPerDegree - eyes, step);
    EXPECT_EQ(plain.frames(), params.frames());
    EXPECT_EQ(plain.startAngle(), params.startAngle());
}

TEST(VideoUtilsTest, ATotalThatIsNoNumberGivesNoFrames) {
    EXPECT_EQ(VideoUtils::videoParams(std::nan(""), 0.01).frames(), 0);
    EXPECT_EQ(VideoUtils::videoParams(1e300, 1e-300).frames(), std::numeric_limits<int>::max());
    const VideoParams none;
    EXPECT_EQ(none.frames(), 0);
    EXPECT_EQ(none.startAngle(), 0.0);
    EXPECT_EQ(none.angleIncrement(), 0.0);
}
