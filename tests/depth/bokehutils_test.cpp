#include "depth/bokehutils.h"

#include "depth/globalpoolsize.h"
#include "depth/stackblur.h"
#include "depth/statusrecorder.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
QImage noise(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QRandomGenerator random(11);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000 | (random.generate() & 0xffffff));
    return image.convertToFormat(format);
}

// Near (255) on the left half, far (0) on the right half.
QImage nearLeftFarRight(int width, int height) {
    QImage depth(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            depth.scanLine(y)[x] = x < width / 2 ? 255 : 0;
    return depth;
}

QImage flatDepth(QSize size, int value = 0) {
    QImage depth(size, QImage::Format_Grayscale8);
    depth.fill(value);
    return depth;
}

BokehUtils::Settings settings(float focusDepth, float blurAmount, float maxBlurRatio, int passes) {
    BokehUtils::Settings result;
    result.focusDepth = focusDepth;
    result.blurAmount = blurAmount;
    result.maxBlurRatio = maxBlurRatio;
    result.passes = passes;
    return result;
}

struct Step {
    QString description;
    int value;
    bool operator==(const Step&) const = default;
};

std::vector<Step> steps(const StatusRecorder& recorder) {
    std::vector<Step> result;
    for (const Status& status : recorder.statuses())
        result.push_back({status.getDescription(), status.getValue()});
    return result;
}

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.description.toStdString() << " " << step.value;
}

// Every depth byte, so that every level of the blur is blended somewhere.
QImage randomDepth(int width, int height) {
    QRandomGenerator random(17);
    QImage depth(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            depth.scanLine(y)[x] = uchar(random.bounded(256));
    return depth;
}

// Equal bytes, also in the padding Qt leaves at the end of a row.
bool sameBytes(const QImage& a, const QImage& b) {
    if (a.format() != b.format() || a.size() != b.size())
        return false;
    const auto rowBytes = std::size_t(a.width()) * std::size_t(a.depth()) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

TEST(BokehUtilsTest, NoBlurAmountReturnsTheImageUnchanged) {
    const QImage image = noise(30, 20, QImage::Format_RGB888);
    for (const float focusDepth : {0.0f, 0.4f, 1.0f}) {
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        const QImage result = BokehUtils::blur(controller, image, nearLeftFarRight(30, 20),
                                               settings(focusDepth, 0.0f, 0.02f, 1));
        EXPECT_EQ(result.format(), QImage::Format_RGB888);
        EXPECT_EQ(result, image);
        EXPECT_EQ(steps(recorder), (std::vector<Step>{{"Initializing", 0}}));
        EXPECT_EQ(recorder.statuses().front().getMessage(), "Depth-of-Field Blur");
    }
}

// A blur amount read from a project file may be anything: NaN blurs nothing, and
// a radius beyond the image's longer side is held there.
TEST(BokehUtilsTest, WildBlurAmountsStayBounded) {
    const QImage image = noise(30, 20);
    const QImage depth = nearLeftFarRight(30, 20);
    auto controller = std::make_shared<StatusController>();
    const QImage widest = BokehUtils::blur(controller, image, depth, settings(0.0f, 50.0f, 0.02f, 1));
    ASSERT_FALSE(widest.isNull());
    EXPECT_NE(widest, image);
    EXPECT_EQ(BokehUtils::blur(controller, image, depth, settings(0.0f, 1e30f, 0.02f, 1)), widest);
    EXPECT_EQ(BokehUtils::blur(controller, image, depth, settings(0.0f, INFINITY, 0.02f, 1)), widest);
    EXPECT_EQ(BokehUtils::blur(controller, image, depth, settings(0.0f, NAN, 0.02f, 1)), image);
}

TEST(BokehUtilsTest, KeepsNearPixelsAndBlursFarOnesWithTheLargestRadius) {
    // 0.5 x 0.125 x 64 gives a radius of exactly 4.
    const QImage image = noise(64, 40, QImage::Format_RGB888);
    const QImage largestBlur = StackBlur::blur(image, 4, 1).convertToFormat(QImage::Format_RGB888);
    // A half-size depth map is stretched first; columns near the edge blend.
    for (const QSize depthSize : {QSize(64, 40), QSize(32, 20)}) {
        SCOPED_TRACE(depthSize.width());
        auto controller = std::make_shared<StatusController>();
        const QImage result =
            BokehUtils::blur(controller, image, nearLeftFarRight(depthSize.width(), depthSize.height()),
                             settings(0.0f, 0.5f, 0.125f, 1));
        ASSERT_EQ(result.format(), QImage::Format_RGB888);
        ASSERT_EQ(result.size(), image.size());
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 28; ++x)
                ASSERT_EQ(result.pixel(x, y), image.pixel(x, y)) << x << "," << y;
            for (int x = 36; x < 64; ++x)
                ASSERT_EQ(result.pixel(x, y), largestBlur.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(BokehUtilsTest, ReportsProgressRowByRow) {
    auto applying = [](std::vector<int> values) {
        std::vector<Step> result;
        for (const int value : values)
            result.push_back({"Applying blur", value});
        return result;
    };
    std::vector<Step> tall{{"Initializing", 0}, {"Creating blur pyramid", 0}};
    for (const Step& step : applying({15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95}))
        tall.push_back(step);
    tall.push_back({"Completed", 100});

    struct Case {
        const char* name;
        QSize size;
        std::vector<Step> expected;
    };
    const std::vector<Case> cases{
        {"900 rows", {2, 900}, tall},
        {"two rows",
         {300, 2},
         {{"Initializing", 0}, {"Creating blur pyramid", 0}, {"Applying blur", 55}, {"Completed", 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        const QImage image = noise(c.size.width(), c.size.height());
        const QImage result =
            BokehUtils::blur(controller, image, flatDepth(image.size()), settings(0.0f, 1.0f, 0.02f, 1));
        EXPECT_FALSE(result.isNull());
        EXPECT_EQ(steps(recorder), c.expected);
        for (const Status& status : recorder.statuses()) {
            EXPECT_FALSE(status.isIndeterminate());
            EXPECT_TRUE(status.isInterruptible());
            EXPECT_EQ(status.getState(), Status::Initial);
        }
    }
}

TEST(BokehUtilsTest, SplitsProgressOverPasses) {
    auto controller = std::make_shared<StatusController>();
    StatusRecorder recorder(controller);
    const QImage image = noise(40, 100);
    const QImage depth = flatDepth(image.size());
    EXPECT_FALSE(BokehUtils::blur(controller, image, depth, settings(0.0f, 1.0f, 0.1f, 5)).isNull());

    std::vector<int> pyramids;
    std::vector<int> applying;
    for (const Step& step : steps(recorder)) {
        if (step.description == "Creating blur pyramid")
            pyramids.push_back(step.value);
        if (step.description == "Applying blur")
            applying.push_back(step.value);
    }
    EXPECT_EQ(pyramids, (std::vector<int>{0, 20, 40, 60, 80}));
    ASSERT_FALSE(applying.empty());
    EXPECT_EQ(applying.front(), 7);
    EXPECT_TRUE(std::is_sorted(applying.begin(), applying.end()));
    EXPECT_EQ(steps(recorder).back(), (Step{"Completed", 100}));
}

TEST(BokehUtilsTest, InterruptionDropsTheResult) {
    struct Case {
        const char* interruptAt;
        std::vector<Step> expected;
    };
    const Case cases[] = {
        {"Initializing", {{"Initializing", 0}}},
        {"Creating blur pyramid", {{"Initializing", 0}, {"Creating blur pyramid", 0}}},
        {"Applying blur", {{"Initializing", 0}, {"Creating blur pyramid", 0}, {"Applying blur", 15}}},
    };
    const QImage image = noise(4, 200);
    const QImage depth = flatDepth(image.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interruptAt);
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        recorder.onStatus([&](const Status& status) {
            if (status.getDescription() == c.interruptAt)
                controller->interrupt();
        });
        EXPECT_TRUE(BokehUtils::blur(controller, image, depth, settings(0.0f, 1.0f, 0.05f, 1)).isNull());
        EXPECT_EQ(steps(recorder), c.expected);
    }
}

TEST(BokehUtilsTest, AsynchronousBlurNamesWhyThereIsNoImage) {
    const QImage image = noise(20, 20);
    const QImage depth = nearLeftFarRight(20, 20);
    struct Case {
        const char* name;
        bool withController;
        bool interrupted;
        QImage depth;
        const char* error; // null: an image comes back
    };
    const Case cases[] = {
        {"blurred", true, false, depth, nullptr},
        {"without a controller", false, false, depth, nullptr},
        {"interrupted", true, true, depth, "Cancelled"},
        {"no depth map", true, false, QImage(), "Blur failed"},
        {"no depth map, no controller", false, false, QImage(), "Blur failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = c.withController ? std::make_shared<StatusController>() : nullptr;
        if (c.interrupted)
            controller->interrupt();
        const auto result =
            BokehUtils::blurAsync(controller, image, c.depth, settings(0.0f, 1.0f, 0.1f, 1)).result();
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), c.error);
        } else {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->size(), image.size());
            EXPECT_NE(*result, image);
        }
    }
}

// The bands of rows and tiles may run on any thread in any order: the result
// is the one a single thread gives, byte for byte.
TEST(BokehUtilsTest, ParallelBlurEqualsASingleThreadedRun) {
    struct Size {
        const char* name;
        int width, height, passes;
    };
    const Size sizes[] = {
        {"1 x 1", 1, 1, 3},
        {"one row", 300, 1, 3},
        {"one column", 1, 300, 3},
        {"fewer rows than threads", 64, 3, 3},
        {"4000 x 3000", 4000, 3000, 1},
    };
    struct Blur {
        const char* name;
        float amount;
    };
    // The cap holds the radius at the longer side.
    const Blur blurs[] = {{"none", 0.0f}, {"small", 0.3f}, {"the cap", 1e30f}, {"NaN", NAN}};
    for (const Size& size : sizes) {
        const QImage image = noise(size.width, size.height);
        const QImage depth = randomDepth(size.width, size.height);
        for (const Blur& blur : blurs) {
            SCOPED_TRACE(testing::Message() << size.name << ", blur " << blur.name);
            const BokehUtils::Settings blurSettings = settings(0.25f, blur.amount, 0.02f, size.passes);
            QImage single;
            {
                GlobalPoolSize pool(1);
                single = BokehUtils::blur(nullptr, image, depth, blurSettings);
            }
            GlobalPoolSize pool(GlobalPoolSize::parallel());
            const QImage parallel = BokehUtils::blur(nullptr, image, depth, blurSettings);
            ASSERT_FALSE(single.isNull());
            EXPECT_TRUE(sameBytes(parallel, single));
        }
    }
}

// The refocus pipelines run the blur on the global pool; with only one thread
// there it must not wait for bands that cannot start.
TEST(BokehUtilsTest, BlursOnAPoolOfOneThread) {
    const QImage image = noise(300, 200);
    const QImage depth = randomDepth(300, 200);
    const BokehUtils::Settings blurSettings = settings(0.25f, 1.0f, 0.02f, 2);
    GlobalPoolSize pool(1);
    const QImage expected = BokehUtils::blur(nullptr, image, depth, blurSettings);
    auto future = BokehUtils::blurAsync(std::make_shared<StatusController>(), image, depth, blurSettings);
    QDeadlineTimer deadline(60000);
    while (!future.isFinished() && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(future.isFinished()) << "the blur waits on the pool it runs in";
    ASSERT_TRUE(future.result().has_value());
    EXPECT_TRUE(sameBytes(*future.result(), expected));
}

TEST(BokehUtilsTest, ProgressRisesToOneHundredOnEveryThreadCount) {
    struct Case {
        const char* name;
        int width, height, passes;
    };
    const Case cases[] = {
        {"1 x 1", 1, 1, 1},     {"one row", 300, 1, 3},  {"one column", 1, 300, 5},
        {"few rows", 64, 3, 2}, {"large", 1000, 700, 5},
    };
    for (const int threads : {1, GlobalPoolSize::parallel()}) {
        GlobalPoolSize pool(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
            auto controller = std::make_shared<StatusController>();
            StatusRecorder recorder(controller);
            const QImage image = noise(c.width, c.height);
            EXPECT_FALSE(BokehUtils::blur(controller, image, randomDepth(c.width, c.height),
                                          settings(0.25f, 1.0f, 0.05f, c.passes))
                             .isNull());
            const std::vector<int> values = recorder.values();
            ASSERT_FALSE(values.empty());
            EXPECT_EQ(values.front(), 0);
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
            EXPECT_EQ(steps(recorder).back(), (Step{"Completed", 100}));
        }
    }
}

// A cancel in the middle of a pass, while its bands run on several threads, is
// the last thing the blur reports: it ends with no image and starts nothing more.
TEST(BokehUtilsTest, CancelDuringAPassEndsTheBlurWithoutAnImage) {
    GlobalPoolSize pool(GlobalPoolSize::parallel());
    const QImage image = noise(800, 600);
    const QImage depth = randomDepth(800, 600);
    struct Case {
        const char* name;
        QString description;
        int fromValue;
    };
    const Case cases[] = {
        {"building the levels of the third pass", "Creating blur pyramid", 40},
        {"blending the third pass", "Applying blur", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        recorder.onStatus([&](const Status& status) {
            if (status.getDescription() == c.description && status.getValue() >= c.fromValue)
                controller->interrupt();
        });
        EXPECT_TRUE(BokehUtils::blur(controller, image, depth, settings(0.25f, 1.0f, 0.05f, 5)).isNull());
        const std::vector<Step> reported = steps(recorder);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back().description, c.description);
        EXPECT_GE(reported.back().value, c.fromValue);
        EXPECT_LT(reported.back().value, 60);
    }
}

// In one pass a pixel's blend depends only on its own depth byte: stripes of
// depth give, in each stripe, what a flat map of the stripe's depth gives
// there, whichever levels the tiles around it blend.
TEST(BokehUtilsTest, EachPixelBlendsByItsOwnDepth) {
    GlobalPoolSize pool(GlobalPoolSize::parallel());
    const QImage image = noise(700, 60);
    const int stripeDepths[] = {0, 40, 120, 200, 255, 90, 10};
    QImage stripes(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.scanLine(y)[x] = uchar(stripeDepths[x / 100]);
    const BokehUtils::Settings blurSettings = settings(0.1f, 1.0f, 0.02f, 1);
    const QImage blurred = BokehUtils::blur(nullptr, image, stripes, blurSettings);
    ASSERT_FALSE(blurred.isNull());
    for (int stripe = 0; stripe < 7; ++stripe) {
        SCOPED_TRACE(stripeDepths[stripe]);
        const QImage flat =
            BokehUtils::blur(nullptr, image, flatDepth(image.size(), stripeDepths[stripe]), blurSettings);
        EXPECT_EQ(blurred.copy(stripe * 100, 0, 100, 60), flat.copy(stripe * 100, 0, 100, 60));
    }
}
} // namespace
