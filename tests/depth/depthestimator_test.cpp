#include "depth/depthestimator.h"

#include "depth/statusrecorder.h"
#include "depth/testmodels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <vector>

namespace {
using ::testing::StartsWith;

// Red rises left to right, green falls: the red-channel model must follow red.
QImage redGradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int red = width > 1 ? x * 255 / (width - 1) : 128;
            image.setPixelColor(x, y, QColor(red, 255 - red, 77));
        }
    return image;
}

class DepthEstimatorTest : public ::testing::Test {
protected:
    QString model(const QString& kind) {
        const QString path = m_folder.filePath(kind + ".onnx");
        if (!QFile::exists(path)) {
            EXPECT_TRUE(TestModels::write(kind, path));
        }
        return path;
    }

    // The models of all cases at once, where model() would find them.
    template <typename Cases> bool writeModels(const Cases& cases) {
        QList<std::pair<QString, QString>> models;
        for (const auto& c : cases)
            models.append({c.kind, m_folder.filePath(QString(c.kind) + ".onnx")});
        return TestModels::write(models);
    }

    std::unique_ptr<DepthEstimator> loaded(const QString& kind) {
        auto estimator = std::make_unique<DepthEstimator>();
        const auto result = estimator->initialize(model(kind));
        EXPECT_TRUE(result.has_value()) << result.error().toStdString();
        return estimator;
    }

    QTemporaryDir m_folder;
};

TEST_F(DepthEstimatorTest, ChecksTheModelInterface) {
    struct Case {
        const char* kind;
        const char* error; // null: the model is accepted
    };
    const Case cases[] = {
        {"good", nullptr},
        {"dynamic", nullptr},
        {"all-dynamic", nullptr},
        {"one-channel", "Model expects 3 input channels (RGB), got 1"},
        {"input-3d", "Model input shape must be 4D [batch, channels, height, width], got 3D"},
        {"two-inputs", "Expected 1 input node, got 2"},
        {"two-outputs", "Expected 1 output node, got 2"},
        {"output-4d", "Model output shape must be 3D [batch, height, width], got 4D"},
    };
    ASSERT_TRUE(writeModels(cases));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DepthEstimator estimator;
        const auto result = estimator.initialize(model(c.kind));
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), c.error);
            EXPECT_FALSE(estimator.isInitialized());
        } else {
            EXPECT_TRUE(result.has_value()) << result.error().toStdString();
            EXPECT_TRUE(estimator.isInitialized());
        }
    }
}

TEST_F(DepthEstimatorTest, RefusesMissingFoldersAndFilesThatAreNoModel) {
    const QString folder = m_folder.filePath("folder.onnx");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = m_folder.filePath("missing.onnx");
    for (const QString& path : {folder, missing}) {
        DepthEstimator estimator;
        const auto result = estimator.initialize(path);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "Model file not found: " + path);
    }

    const QString text = m_folder.filePath("text.onnx");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no model\n");
    file.close();
    DepthEstimator estimator;
    const auto result = estimator.initialize(text);
    ASSERT_FALSE(result.has_value());
    EXPECT_THAT(result.error().toStdString(), StartsWith("ONNX Runtime error: "));
    EXPECT_FALSE(estimator.isInitialized());
}

TEST_F(DepthEstimatorTest, RefusesUseBeforeInitialisationAndEmptyImages) {
    auto controller = std::make_shared<StatusController>();
    StatusRecorder recorder(controller);
    DepthEstimator fresh;
    const auto early = fresh.estimateDepth(redGradient(8, 8), controller);
    ASSERT_FALSE(early.has_value());
    EXPECT_EQ(early.error(), "Depth estimator not initialized. Call initialize() first.");

    auto estimator = loaded("good");
    for (const QImage& image : {QImage(), QImage(0, 5, QImage::Format_RGB32)}) {
        const auto result = estimator->estimateDepth(image, controller);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "Input image is null or has zero dimensions");
    }
    EXPECT_TRUE(recorder.statuses().empty());
}

TEST_F(DepthEstimatorTest, MapFollowsTheRedChannelAtTheImageSize) {
    auto estimator = loaded("good");
    auto controller = std::make_shared<StatusController>();
    StatusRecorder recorder(controller);

    const auto result = estimator->estimateDepth(redGradient(300, 200), controller);
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    const QImage& depth = *result;
    EXPECT_EQ(depth.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(depth.size(), QSize(300, 200));
    for (const int y : {0, 100, 199}) {
        const uchar* row = depth.constScanLine(y);
        EXPECT_LE(row[0], 3);
        EXPECT_GE(row[299], 252);
        for (int x = 1; x < 300; ++x)
            ASSERT_GE(row[x] + 1, row[x - 1]) << "falls at " << x << "," << y;
    }

    const std::vector<Status> statuses = recorder.statuses();
    ASSERT_EQ(statuses.size(), 4u);
    struct Expected {
        const char* message;
        int value;
        bool interruptible;
        Status::State state;
    };
    const Expected expected[] = {{"Preprocessing image", 10, true, Status::Running},
                                 {"Running inference", 50, true, Status::Running},
                                 {"Postprocessing depth map", 90, false, Status::Running},
                                 {"Depth estimation complete", 100, false, Status::Completed}};
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(statuses[i].getMessage(), expected[i].message);
        EXPECT_EQ(statuses[i].getDescription(), "Depth Estimation");
        EXPECT_EQ(statuses[i].getValue(), expected[i].value);
        EXPECT_FALSE(statuses[i].isIndeterminate());
        EXPECT_EQ(statuses[i].isInterruptible(), expected[i].interruptible);
        EXPECT_EQ(statuses[i].getState(), expected[i].state);
    }
}

TEST_F(DepthEstimatorTest, KeepsTheSizeOfTinyWideAndDynamicInputs) {
    for (const char* kind : {"good", "dynamic"}) {
        auto estimator = loaded(kind);
        for (const QSize size : {QSize(1, 1), QSize(3000, 2), QSize(2, 1500), QSize(37, 61)}) {
            const auto result = estimator->estimateDepth(redGradient(size.width(), size.height()), nullptr);
            ASSERT_TRUE(result.has_value()) << kind << " " << result.error().toStdString();
            EXPECT_EQ(result->size(), size) << kind;
            EXPECT_EQ(result->format(), QImage::Format_Grayscale8) << kind;
        }
    }
}

TEST_F(DepthEstimatorTest, InterruptionCountsOnlyBeforeInferenceStarts) {
    auto estimator = loaded("good");
    struct Case {
        const char* name;
        int interruptAt; // status value whose handler interrupts; 0 = interrupted before the call
        std::vector<int> values;
        bool succeeds;
    };
    const Case cases[] = {
        {"before the call", 0, {0}, false},
        {"at the inference status", 50, {10, 50, 0}, false},
        {"at the postprocessing status", 90, {10, 50, 90, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        if (c.interruptAt == 0)
            controller->interrupt();
        else
            recorder.onStatus([&](const Status& status) {
                if (status.getValue() == c.interruptAt)
                    controller->interrupt();
            });

        const auto result = estimator->estimateDepth(redGradient(20, 10), controller);
        EXPECT_EQ(recorder.values(), c.values);
        if (c.succeeds) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->size(), QSize(20, 10));
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "Depth estimation interrupted");
        const Status last = recorder.statuses().back();
        EXPECT_EQ(last.getMessage(), "Interrupted");
        EXPECT_EQ(last.getState(), Status::Interrupted);
        EXPECT_TRUE(last.isInterruptible());
        EXPECT_TRUE(last.isIndeterminate());
        EXPECT_TRUE(last.getDescription().isEmpty());
    }
    EXPECT_TRUE(estimator->estimateDepth(redGradient(4, 4), nullptr).has_value());
}

// Models that pass the load checks but whose output cannot be read as the map.
TEST_F(DepthEstimatorTest, FailsCleanlyOnOutputsItCannotRead) {
    struct Case {
        const char* kind;
        const char* error;
    };
    const Case cases[] = {
        {"wrong-size", "ONNX Runtime error during inference: "},
        {"small-output", "Model output must hold 518 x 518 values, got 67081"},
        {"half-output", "Model output must hold 32-bit floats, got element type 10"},
    };
    ASSERT_TRUE(writeModels(cases));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto estimator = loaded(c.kind);
        auto controller = std::make_shared<StatusController>();
        StatusRecorder recorder(controller);
        const auto result = estimator->estimateDepth(redGradient(16, 16), controller);
        ASSERT_FALSE(result.has_value());
        EXPECT_THAT(result.error().toStdString(), StartsWith(c.error));
        const Status last = recorder.statuses().back();
        EXPECT_EQ(last.getMessage(), "Depth estimation failed");
        EXPECT_EQ(last.getDescription(), result.error());
        EXPECT_EQ(last.getState(), Status::Failed);
        EXPECT_EQ(recorder.values(), (std::vector<int>{10, 50, 0}));
        EXPECT_TRUE(estimator->isInitialized());
    }
}

TEST_F(DepthEstimatorTest, ServesConcurrentCallsOnOneSession) {
    auto estimator = loaded("good");
    const QImage image = redGradient(64, 48);
    std::vector<QFuture<std::expected<QImage, QString>>> futures;
    for (int i = 0; i < 8; ++i)
        futures.push_back(QtConcurrent::run([&] { return estimator->estimateDepth(image, nullptr); }));
    const auto reference = estimator->estimateDepth(image, nullptr);
    ASSERT_TRUE(reference.has_value());
    for (auto& future : futures) {
        const auto result = future.result();
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        EXPECT_EQ(*result, *reference);
    }
}
} // namespace
