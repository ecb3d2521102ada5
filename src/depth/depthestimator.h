#pragma once

#include "common/statuscontroller.h"

#include <QImage>
#include <QString>

#include <expected>
#include <memory>

namespace Ort {
struct Env;
struct Session;
struct SessionOptions;
struct MemoryInfo;
} // namespace Ort

// Runs the monocular depth model in one ONNX Runtime session. initialize() is
// called once before the estimator is shared; after that estimateDepth() may
// run on several pool threads at once, since it only reads the members.
class DepthEstimator final {
public:
    // The model sees every image squashed to this side.
    static constexpr int MODEL_SIDE = 518;

    DepthEstimator();
    ~DepthEstimator();
    DepthEstimator(const DepthEstimator&) = delete;
    DepthEstimator& operator=(const DepthEstimator&) = delete;

    bool isInitialized() const;
    std::expected<void, QString> initialize(const QString& modelPath);
    // The controller may be null: then nothing is reported and nothing interrupts.
    std::expected<QImage, QString> estimateDepth(const QImage& image,
                                                 std::shared_ptr<StatusController> statusController);

private:
    static bool preprocessImage(const QImage& image, float* inputBuffer);
    static QImage postprocessDepth(const float* outputData, int width, int height);

    std::unique_ptr<Ort::Env> m_env;
    std::unique_ptr<Ort::Session> m_session;
    std::unique_ptr<Ort::SessionOptions> m_sessionOptions;
    std::unique_ptr<Ort::MemoryInfo> m_memoryInfo;
    bool m_initialized = false;
};
