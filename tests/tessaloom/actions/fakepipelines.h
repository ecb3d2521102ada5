#pragma once

#include "tessaloom/actions/depthpipelines.h"

#include "common/imageutils.h"
#include "common/statuscontroller.h"
#include "data/filedata.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// Stands in for the per-view pipelines while it lives. By hand (the default):
// every run is recorded and its futures stay open until the test finishes them.
// Answering: every run ends at once, failing for the file names that answer()
// gives a reason for. Runs may come from any thread.
class FakePipelines final : public DepthPipelines {
public:
    using Outcome = BokehProcessor::Outcome;

    struct Call {
        std::shared_ptr<StatusController> controller;
        std::shared_ptr<FileData> file;
        QSize size;
        QPointF point;
        float blur = 0.0f;
        bool bokeh = false;
        std::shared_ptr<QPromise<DepthProcessor::Outcome>> depthOnly;
        std::shared_ptr<QPromise<Outcome>> depthStage;
        std::shared_ptr<QPromise<Outcome>> refocusStage;

        void finishDepth(const QString& error = {}) const {
            if (bokeh)
                finish(*depthStage,
                       error.isEmpty() ? Outcome(depthBlobs(*file)) : Outcome(std::unexpected(error)));
            else
                finish(*depthOnly, error.isEmpty() ? DepthProcessor::Outcome(depthResult(*file))
                                                   : DepthProcessor::Outcome(std::unexpected(error)));
        }
        void finishRefocus(const QString& error = {}) const {
            finish(*refocusStage,
                   error.isEmpty() ? Outcome(refocused(*file)) : Outcome(std::unexpected(error)));
        }
    };

    FakePipelines() { DepthPipelines::setInstance(this); }
    ~FakePipelines() override {
        DepthPipelines::setInstance(nullptr);
        // Nothing waits for ever on a run the test left open.
        for (const Call& call : calls()) {
            if (call.bokeh) {
                finish(*call.depthStage, Outcome(std::unexpected(QStringLiteral("left open"))));
                finish(*call.refocusStage, Outcome(std::unexpected(QStringLiteral("left open"))));
            } else {
                finish(*call.depthOnly,
                       DepthProcessor::Outcome(std::unexpected(QStringLiteral("left open"))));
            }
        }
    }

    // From now on every run ends at once; a reason fails that file name.
    void answer(std::function<std::optional<QString>(const FileData&)> reasonFor) {
        QMutexLocker lock(&m_mutex);
        m_answer = std::move(reasonFor);
    }

    QFuture<DepthProcessor::Outcome> runDepth(const std::shared_ptr<StatusController>& controller,
                                              const std::shared_ptr<FileData>& file, QSize size) override {
        Call call{controller, file, size, {}, 0.0f, false};
        call.depthOnly = started<DepthProcessor::Outcome>();
        record(call);
        if (const std::optional<std::optional<QString>> reason = answered(*file))
            call.finishDepth(reason->value_or(QString()));
        return call.depthOnly->future();
    }

    BokehProcessor::Futures runBokeh(const std::shared_ptr<StatusController>& controller, QPointF point,
                                     float blur, const std::shared_ptr<FileData>& file, QSize size) override {
        Call call{controller, file, size, point, blur, true};
        call.depthStage = started<Outcome>();
        call.refocusStage = started<Outcome>();
        record(call);
        if (const std::optional<std::optional<QString>> reason = answered(*file)) {
            call.finishDepth(reason->value_or(QString()));
            call.finishRefocus(reason->value_or(QString()));
        }
        return {call.depthStage->future(), call.refocusStage->future()};
    }

    QList<Call> calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    Call call(qsizetype index) const { return calls().value(index); }
    qsizetype count() const { return calls().size(); }
    // Runs the event loop until that many runs have started.
    bool waitForCalls(qsizetype wanted, int milliseconds = 10000) const {
        return QTest::qWaitFor([&] { return count() >= wanted; }, milliseconds);
    }

    // What the fake computes for a view, marked with its file name.
    static QByteArray blob(const char* kind, const FileData& file) {
        return QByteArray(kind) + ':' + file.fileName().toUtf8();
    }
    static DepthProcessor::DepthResult depthResult(const FileData& file) {
        QImage depth(4, 3, QImage::Format_Grayscale8);
        depth.fill(100);
        return {depth, depth, blob("depth-thumb", file), blob("depth-preview", file)};
    }
    static BokehProcessor::Result depthBlobs(const FileData& file) {
        return {blob("depth-thumb", file), blob("depth-preview", file), QImage()};
    }
    static BokehProcessor::Result refocused(const FileData& file) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        return {blob("bokeh-thumb", file), blob("bokeh-preview", file), image};
    }

private:
    template <typename T> static std::shared_ptr<QPromise<T>> started() {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        return promise;
    }
    template <typename T> static void finish(QPromise<T>& promise, const T& value) {
        if (promise.future().isFinished())
            return;
        promise.addResult(value);
        promise.finish();
    }
    void record(const Call& call) {
        QMutexLocker lock(&m_mutex);
        m_calls.append(call);
    }
    // Empty when runs are finished by hand; else the reason (or none) for this file.
    std::optional<std::optional<QString>> answered(const FileData& file) const {
        QMutexLocker lock(&m_mutex);
        if (!m_answer)
            return std::nullopt;
        return m_answer(file);
    }

    mutable QMutex m_mutex;
    QList<Call> m_calls;
    std::function<std::optional<QString>(const FileData&)> m_answer;
};
