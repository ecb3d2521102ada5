/*
 * Checks the asynchronous depth request from image to finished grey map, with and without a status
 * controller. One test has no model and expects an immediate error; the other sends a batch of
 * requests before reading a single result, then checks each future against the request at the same
 * index. The test model passes on the red channel, so a picture whose red grows to the right must
 * give a map that does too.
 */
#include "depth/depthutils.h"

#include "depth/depthestimatorservice.h"
#include "depth/modelfolder.h"
#include "depth/statusrecorder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {
#define SKIP_WHEN_LOADED()                                                                                   \
    if (DepthEstimatorService::instance()->getEstimator())                                                   \
        GTEST_SKIP() << "the model is already loaded in this process";

// Red rises from 0 in the first column to 255 in the last: at width 30, x = 29 gives 29 * 255 / 29
// = 255. The width must be at least 2, since width - 1 is the divisor.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), 0, 0));
    return image;
}

TEST(DepthUtilsTest, AMissingModelAnswersAtOnceWithoutStatus) {
    SKIP_WHEN_LOADED();
    ModelFolder folder;
    auto controller = std::make_shared<StatusController>();
    StatusRecorder recorder(controller);
    auto future = DepthUtils::estimateDepthAsync(controller, photo(10, 10));
    ASSERT_TRUE(future.isFinished());
    ASSERT_FALSE(future.result().has_value());
    EXPECT_EQ(future.result().error(), "Depth model not found: depth_anything_v2_vits.onnx");
    EXPECT_TRUE(recorder.statuses().empty());
}

// Requests made before the model is loaded all wait on the one load, and each
// is continued with its own inference.
TEST(DepthUtilsTest, EveryRequestGetsItsMap) {
    // This test has no skip: it holds whether the model is loaded by these requests or was loaded
    // earlier in the process.
    ModelFolder folder;
    ASSERT_TRUE(folder.writeModel("good"));
    struct Request {
        QImage image;
        bool withController;
        const char* error; // null: a map of the image's size
    };
    const std::vector<Request> requests{
        {photo(30, 20), true, nullptr},  {photo(7, 40), false, nullptr},
        {photo(64, 3), true, nullptr},   {QImage(), true, "Input image is null or has zero dimensions"},
        {photo(12, 12), false, nullptr},
    };
    // The three lists stay parallel to requests. A request without a controller stores null in the
    // first two, so that index i means the same request everywhere.
    std::vector<std::shared_ptr<StatusController>> controllers;
    std::vector<std::unique_ptr<StatusRecorder>> recorders;
    std::vector<QFuture<std::expected<QImage, QString>>> futures;
    for (const Request& request : requests) {
        auto controller = request.withController ? std::make_shared<StatusController>() : nullptr;
        controllers.push_back(controller);
        recorders.push_back(controller ? std::make_unique<StatusRecorder>(controller) : nullptr);
        futures.push_back(DepthUtils::estimateDepthAsync(controller, request.image));
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const auto result = futures[i].result();
        // The null image fails alone; the requests around it must still succeed.
        if (requests[i].error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), requests[i].error);
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        EXPECT_EQ(result->size(), requests[i].image.size());
        EXPECT_EQ(result->format(), QImage::Format_Grayscale8);
        // Comparing the two ends of the top row shows that the map follows the picture's content
        // and is not mirrored or flat.
        EXPECT_LT(qGray(result->pixel(0, 0)), qGray(result->pixel(result->width() - 1, 0)));
        if (recorders[i]) {
            // The whole list is compared, so a missing, repeated or reordered progress value fails
            // the test.
            EXPECT_EQ(recorders[i]->values(), (std::vector<int>{10, 50, 90, 100}));
        }
    }
}
} // namespace
