#include "depth/depthestimator.h"

#include "depth/depthoutputcheck.h"
#include "depth/tensorimageconverter.h"

#include "common/statusbuilder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {
constexpr std::size_t PLANE_SIZE = std::size_t(DepthEstimator::MODEL_SIDE) * DepthEstimator::MODEL_SIDE;
constexpr std::size_t INPUT_SIZE = 3 * PLANE_SIZE;

const char* INTERRUPTED_ERROR = "Depth estimation interrupted";

Status progress(const char* message, std::uint8_t value, bool interruptible, Status::State state) {
    return StatusBuilder::builder()
        ->setMessage(QObject::tr(message))
        ->setDescription(QObject::tr("Depth Estimation"))
        ->setValue(value)
        ->setIndeterminate(false)
        ->setInterruptible(interruptible)
        ->setState(state)
        ->build();
}

Status interruptedStatus() {
    return StatusBuilder::builder()
        ->setMessage(QObject::tr("Interrupted"))
        ->setInterruptible(true)
        ->setState(Status::Interrupted)
        ->build();
}

Status failedStatus(const QString& error) {
    return StatusBuilder::builder()
        ->setMessage(QObject::tr("Depth estimation failed"))
        ->setDescription(error)
        ->setState(Status::Failed)
        ->build();
}

int inferenceThreadCount() { return std::max(1, int(std::lround(0.75 * QThread::idealThreadCount()))); }

QString joinDimensions(const std::vector<std::int64_t>& shape) {
    QStringList parts;
    for (const std::int64_t dimension : shape)
        parts << QString::number(dimension);
    return parts.join(",");
}

} // namespace

DepthEstimator::DepthEstimator() = default;

DepthEstimator::~DepthEstimator() {
    m_session.reset();
    m_memoryInfo.reset();
    m_sessionOptions.reset();
    m_env.reset();
}

bool DepthEstimator::isInitialized() const { return m_initialized; }

std::expected<void, QString> DepthEstimator::initialize(const QString& modelPath) {
    if (!QFileInfo(modelPath).isFile())
        return std::unexpected(QString("Model file not found: %1").arg(modelPath));

    QString error;
    try {
        m_env = std::make_unique<Ort::Env>(ORT_LOGGING_LEVEL_WARNING, "DepthEstimator");

        const int threads = inferenceThreadCount();
        m_sessionOptions = std::make_unique<Ort::SessionOptions>();
        m_sessionOptions->SetIntraOpNumThreads(threads);
        m_sessionOptions->SetInterOpNumThreads(threads);
        m_sessionOptions->SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);

        const QByteArray nativePath = QFile::encodeName(modelPath);
        m_session = std::make_unique<Ort::Session>(*m_env, nativePath.constData(), *m_sessionOptions);
        m_memoryInfo = std::make_unique<Ort::MemoryInfo>(
            Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault));

        if (m_session->GetInputCount() != 1)
            return std::unexpected(QString("Expected 1 input node, got %1").arg(m_session->GetInputCount()));
        const std::vector<std::int64_t> inputShape =
            m_session->GetInputTypeInfo(0).GetTensorTypeAndShapeInfo().GetShape();
        if (inputShape.size() != 4)
            return std::unexpected(
                QString("Model input shape must be 4D [batch, channels, height, width], got %1D")
                    .arg(inputShape.size()));
        if (inputShape[1] != 3 && inputShape[1] != -1)
            return std::unexpected(
                QString("Model expects 3 input channels (RGB), got %1").arg(inputShape[1]));
        if (m_session->GetOutputCount() != 1)
            return std::unexpected(
                QString("Expected 1 output node, got %1").arg(m_session->GetOutputCount()));
        const std::vector<std::int64_t> outputShape =
            m_session->GetOutputTypeInfo(0).GetTensorTypeAndShapeInfo().GetShape();
        if (outputShape.size() != 3)
            return std::unexpected(QString("Model output shape must be 3D [batch, height, width], got %1D")
                                       .arg(outputShape.size()));

        m_initialized = true;
        qDebug() << "DepthEstimator initialized successfully";
        qDebug() << "  Model path:" << modelPath;
        qDebug().noquote() << "  Input shape: [" << joinDimensions(inputShape) << "]"
                           << "(where -1 means dynamic)";
        qDebug().noquote() << "  Output shape: [" << joinDimensions(outputShape) << "]"
                           << "(where -1 means dynamic)";
        qDebug().noquote() << "  Thread count:" << QString::number(threads);
        qDebug() << "  Note: All inputs will be resized to" << MODEL_SIDE << "x" << MODEL_SIDE
                 << "before inference";
        return {};
    } catch (const Ort::Exception& exception) {
        error = QString("ONNX Runtime error: %1").arg(QString::fromUtf8(exception.what()));
    } catch (const std::exception& exception) {
        error = QString("Error initializing depth estimator: %1").arg(QString::fromUtf8(exception.what()));
    }
    qWarning().noquote() << error;
    return std::unexpected(error);
}

std::expected<QImage, QString>
DepthEstimator::estimateDepth(const QImage& image, std::shared_ptr<StatusController> statusController) {
    if (!m_initialized) {
        const QString error = "Depth estimator not initialized. Call initialize() first.";
        qWarning().noquote() << "DepthEstimator:" << error;
        return std::unexpected(error);
    }
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        const QString error = "Input image is null or has zero dimensions";
        qWarning().noquote() << "DepthEstimator:" << error;
        return std::unexpected(error);
    }

    StatusController* controller = statusController.get();
    auto interrupted = [controller] { return controller && controller->isInterrupted(); };
    auto report = [controller](const Status& status) {
        if (controller)
            controller->setStatus(status);
    };

    QString error;
    try {
        if (interrupted()) {
            report(interruptedStatus());
            return std::unexpected(QString(INTERRUPTED_ERROR));
        }
        report(progress(QT_TR_NOOP("Preprocessing image"), 10, true, Status::Running));

        const int width = image.width();
        const int height = image.height();
        std::vector<float> input(INPUT_SIZE, 0.0f);
        preprocessImage(image, input.data());

        const std::array<std::int64_t, 4> inputShape{1, 3, MODEL_SIDE, MODEL_SIDE};
        Ort::Value inputTensor = Ort::Value::CreateTensor<float>(*m_memoryInfo, input.data(), input.size(),
                                                                 inputShape.data(), inputShape.size());

        Ort::AllocatorWithDefaultOptions allocator;
        const Ort::AllocatedStringPtr inputName = m_session->GetInputNameAllocated(0, allocator);
        const Ort::AllocatedStringPtr outputName = m_session->GetOutputNameAllocated(0, allocator);
        const char* inputNames[] = {inputName.get()};
        const char* outputNames[] = {outputName.get()};

        if (!interrupted())
            report(progress(QT_TR_NOOP("Running inference"), 50, true, Status::Running));
        if (interrupted()) {
            report(interruptedStatus());
            return std::unexpected(QString(INTERRUPTED_ERROR));
        }

        std::vector<Ort::Value> outputs =
            m_session->Run(Ort::RunOptions{nullptr}, inputNames, &inputTensor, 1, outputNames, 1);

        if (outputs.empty()) {
            error = "Failed to get output tensor data";
            qWarning().noquote() << error;
            return std::unexpected(error);
        }
        if (const std::expected<void, QString> checked = DepthOutputCheck::check(outputs.front(), MODEL_SIDE);
            !checked) {
            error = checked.error();
            qWarning().noquote() << "DepthEstimator:" << error;
            report(failedStatus(error));
            return std::unexpected(error);
        }
        const float* outputData = outputs.front().GetTensorData<float>();
        if (!outputData) {
            error = "Failed to get output tensor data";
            qWarning().noquote() << error;
            return std::unexpected(error);
        }

        if (!interrupted())
            report(progress(QT_TR_NOOP("Postprocessing depth map"), 90, false, Status::Running));
        QImage depth = postprocessDepth(outputData, width, height);
        if (depth.isNull())
            throw std::runtime_error("the depth map could not be allocated");
        report(progress(QT_TR_NOOP("Depth estimation complete"), 100, false, Status::Completed));
        return depth;
    } catch (const Ort::Exception& exception) {
        error = QString("ONNX Runtime error during inference: %1").arg(QString::fromUtf8(exception.what()));
    } catch (const std::exception& exception) {
        error = QString("Error during depth estimation: %1").arg(QString::fromUtf8(exception.what()));
    }
    qWarning().noquote() << error;
    report(failedStatus(error));
    return std::unexpected(error);
}

bool DepthEstimator::preprocessImage(const QImage& image, float* inputBuffer) {
    return TensorImageConverter::qImageToFloat32Tensor(image, MODEL_SIDE, MODEL_SIDE, inputBuffer);
}

QImage DepthEstimator::postprocessDepth(const float* outputData, int width, int height) {
    return TensorImageConverter::float32TensorToQImage(outputData, MODEL_SIDE, MODEL_SIDE, width, height,
                                                       true);
}
