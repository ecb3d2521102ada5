#include "depth/depthestimatorservice.h"

#include "common/resourcefinder.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {
QFuture<DepthEstimatorService::LoadResult>
joinLoad(std::vector<std::shared_ptr<QPromise<DepthEstimatorService::LoadResult>>>& promises) {
    auto promise = std::make_shared<QPromise<DepthEstimatorService::LoadResult>>();
    promise->start();
    promises.push_back(promise);
    return promise->future();
}
} // namespace

std::shared_ptr<DepthEstimatorService> DepthEstimatorService::instance() {
    static DepthEstimatorService instance;
    static std::shared_ptr<DepthEstimatorService> pointer(&instance, [](DepthEstimatorService*) {});
    return pointer;
}

QFuture<DepthEstimatorService::LoadResult> DepthEstimatorService::initialize() {
    QMutexLocker locker(&m_mutex);
    if (m_estimator)
        return QtFuture::makeReadyValueFuture(LoadResult{});
    if (m_loading)
        return joinLoad(m_loadPromises);

    const QString path = common::ResourceFinder::find(MODEL_FILE_NAME);
    if (path.isEmpty()) {
        const QString error = QString("Depth model not found: %1").arg(MODEL_FILE_NAME);
        qWarning().noquote() << "DepthEstimatorService:" << error;
        return QtFuture::makeReadyValueFuture(LoadResult(std::unexpected(error)));
    }

    m_loading = true;
    m_modelPath = path;
    QFuture<LoadResult> future = joinLoad(m_loadPromises);
    locker.unlock();

    qDebug() << "DepthEstimatorService: Loading model:" << path;
    QThreadPool::globalInstance()->start([service = instance(), path] { service->load(path); });
    return future;
}

std::shared_ptr<DepthEstimator> DepthEstimatorService::getEstimator() {
    QMutexLocker locker(&m_mutex);
    return m_estimator;
}

void DepthEstimatorService::load(const QString& path) {
    auto estimator = std::make_shared<DepthEstimator>();
    const LoadResult result = estimator->initialize(path);

    std::vector<std::shared_ptr<QPromise<LoadResult>>> waiting;
    {
        QMutexLocker locker(&m_mutex);
        m_loading = false;
        if (result) {
            m_estimator = estimator;
            qDebug() << "DepthEstimatorService: Model loaded successfully";
        } else {
            m_modelPath.clear();
            qWarning().noquote() << "DepthEstimatorService: Model loading failed:" << result.error();
        }
        waiting = std::exchange(m_loadPromises, {});
    }

    // Fulfilled unlocked: continuations may run here and call getEstimator().
    for (const auto& promise : waiting) {
        promise->addResult(result);
        promise->finish();
    }
}
