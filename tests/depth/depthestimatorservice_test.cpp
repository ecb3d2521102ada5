/*
 * Drives the process-wide estimator service through three outcomes: model not found, load failed
 * and loaded. Each test decides what lies at the model path, calls initialize() and reads the
 * returned futures, while the captured log shows how often the service searched or loaded. The
 * failure tests end by writing a good model and expecting the same service object to recover, so a
 * failure must not stick. A success does stick, which is why each test first skips itself when an
 * estimator already exists.
 */
#include "depth/depthestimatorservice.h"

#include "depth/logcapture.h"
#include "depth/modelfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace {
using ::testing::StartsWith;

const QString NOT_FOUND = "Depth model not found: depth_anything_v2_vits.onnx";

// The service keeps a loaded model for the life of the process; tests that need
// it unloaded only run in a process of their own (as ctest runs them).
#define SKIP_WHEN_LOADED()                                                                                   \
    if (DepthEstimatorService::instance()->getEstimator())                                                   \
        GTEST_SKIP() << "the model is already loaded in this process";

TEST(DepthEstimatorServiceTest, ReportsAMissingModelAndSearchesAgain) {
    // GTEST_SKIP returns from the function it expands in, so this check has to stand in the test
    // body and not in a helper.
    SKIP_WHEN_LOADED();
    ModelFolder folder;
    LogCapture log;
    auto service = DepthEstimatorService::instance();

    // With nothing at the model path the future is already finished on return, so reading its
    // result below does not block.
    QFuture<DepthEstimatorService::LoadResult> missing = service->initialize();
    ASSERT_TRUE(missing.isFinished());
    ASSERT_FALSE(missing.result().has_value());
    EXPECT_EQ(missing.result().error(), NOT_FOUND);
    EXPECT_EQ(log.count("DepthEstimatorService: " + NOT_FOUND), 1);
    EXPECT_EQ(service->getEstimator(), nullptr);

    // The model appears only now, so this call succeeds only if the service looks at the disk
    // again instead of repeating its earlier answer.
    ASSERT_TRUE(folder.writeModel("good"));
    const auto loaded = service->initialize().result();
    EXPECT_TRUE(loaded.has_value()) << loaded.error().toStdString();
    EXPECT_NE(service->getEstimator(), nullptr);
}

TEST(DepthEstimatorServiceTest, GivesEveryWaiterTheLoadErrorAndRetries) {
    SKIP_WHEN_LOADED();
    ModelFolder folder;
    LogCapture log;
    auto service = DepthEstimatorService::instance();

    struct Case {
        const char* name;
        bool folderInPlace;
        QString errorStart;
    };
    // In both cases something exists at the model path, so the error comes from the loading step
    // and differs from NOT_FOUND.
    const Case cases[] = {
        {"damaged file", false, "ONNX Runtime error: "},
        {"folder of that name", true, "Model file not found: " + folder.modelPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.folderInPlace ? folder.makeFolder() : folder.writeText("not a model"));
        // All three calls are made before any result is read, so they can meet a load still in
        // progress; each future must carry the error all the same.
        std::vector<QFuture<DepthEstimatorService::LoadResult>> futures;
        for (int i = 0; i < 3; ++i)
            futures.push_back(service->initialize());
        for (auto& future : futures) {
            const auto result = future.result();
            ASSERT_FALSE(result.has_value());
            EXPECT_THAT(result.error().toStdString(), StartsWith(c.errorStart.toStdString()));
        }
        EXPECT_EQ(service->getEstimator(), nullptr);
    }
    // A load may end before the next call, which then loads again: at least one per case.
    EXPECT_GE(log.count("DepthEstimatorService: Model loading failed:"), 2);

    ASSERT_TRUE(folder.writeModel("good"));
    const auto loaded = service->initialize().result();
    EXPECT_TRUE(loaded.has_value()) << loaded.error().toStdString();
}

TEST(DepthEstimatorServiceTest, LoadsOnceForConcurrentFirstRequests) {
    SKIP_WHEN_LOADED();
    ModelFolder folder;
    ASSERT_TRUE(folder.writeModel("good"));
    LogCapture log;
    auto service = DepthEstimatorService::instance();

    // The outer future ends when initialize() has returned on a pool thread, the inner one when
    // the load has its result.
    std::vector<QFuture<QFuture<DepthEstimatorService::LoadResult>>> calls;
    for (int i = 0; i < 6; ++i)
        calls.push_back(QtConcurrent::run([service] { return service->initialize(); }));
    // These two calls from the test's own thread compete with the six pooled ones: eight futures
    // in the end, but one load in the log.
    std::vector<QFuture<DepthEstimatorService::LoadResult>> futures{service->initialize(),
                                                                    service->initialize()};
    for (auto& call : calls)
        futures.push_back(call.result());
    for (auto& future : futures) {
        const auto result = future.result();
        EXPECT_TRUE(result.has_value()) << result.error().toStdString();
    }
    EXPECT_EQ(log.count("DepthEstimatorService: Loading model:"), 1);
    EXPECT_EQ(log.count("DepthEstimatorService: Model loaded successfully"), 1);

    const auto estimator = service->getEstimator();
    ASSERT_NE(estimator, nullptr);
    EXPECT_TRUE(estimator->isInitialized());

    // Loaded: a ready future, no search, no log, the same estimator.
    folder.removeModel();
    // Comparing the total number of lines, not the count of one prefix, catches a new message of
    // any wording.
    const int lines = log.messages().size();
    QFuture<DepthEstimatorService::LoadResult> again = service->initialize();
    ASSERT_TRUE(again.isFinished());
    EXPECT_TRUE(again.result().has_value());
    EXPECT_EQ(log.messages().size(), lines);
    EXPECT_EQ(service->getEstimator(), estimator);
}
} // namespace
