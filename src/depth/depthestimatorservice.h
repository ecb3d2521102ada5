#pragma once

#include "depth/depthestimator.h"

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

// Process-wide owner of the depth model: finds the model file, loads it once on
// the global pool and hands the one estimator to every request. A failed load is
// forgotten, so the next request searches and loads again. Any thread may call it.
class DepthEstimatorService final {
public:
    using LoadResult = std::expected<void, QString>;

    static constexpr const char* MODEL_FILE_NAME = "depth_anything_v2_vits.onnx";

    static std::shared_ptr<DepthEstimatorService> instance();

    // Returns at once; the future finishes when the model is loaded or has failed.
    QFuture<LoadResult> initialize();
    // Null until a load has succeeded.
    std::shared_ptr<DepthEstimator> getEstimator();

private:
    DepthEstimatorService() = default;
    void load(const QString& path);

    QMutex m_mutex;
    std::shared_ptr<DepthEstimator> m_estimator;
    bool m_loading = false;
    QString m_modelPath;
    // One promise per caller that waits on the load in flight: a Qt future keeps
    // a single continuation, and every request attaches its own.
    std::vector<std::shared_ptr<QPromise<LoadResult>>> m_loadPromises;
};
