#pragma once

#include "data/filedata.h"
#include "tessaloom/gui/views/imagesgenerator.h"
#include "tessaloom/gui/views/imagesgeneratorfactory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace generationfixtures {

// What the fake jobs did, shared with the pool threads.
struct JobLog {
    QStringList generated() const {
        QMutexLocker lock(&mutex);
        return paths;
    }
    void add(const QString& path) {
        QMutexLocker lock(&mutex);
        paths.append(path);
    }
    mutable QMutex mutex;
    QStringList paths;
    QStringList created; // GUI thread: the paths jobs were made for, in order
};

// Holds back the job of one path until opened; the others run at once.
struct Gate {
    QString heldPath;
    QSemaphore open;
    std::atomic<bool> entered = false;
};

// A job that makes the blobs "t:<path>" and "i:<path>" without touching any file.
class FakeGenerator final : public ImagesGenerator {
public:
    FakeGenerator(const QList<int>& sizes, const std::shared_ptr<FileData>& file, JobLog* log, Gate* gate)
        : ImagesGenerator(sizes, file)
        , m_log(log)
        , m_gate(gate) {}

    QList<QByteArray> generateImages(const QString& path, const QList<int>&) override {
        if (m_gate && path == m_gate->heldPath) {
            m_gate->entered = true;
            m_gate->open.acquire();
        }
        m_log->add(path);
        return {("t:" + path).toUtf8(), ("i:" + path).toUtf8()};
    }

private:
    JobLog* m_log;
    Gate* m_gate;
};

class FakeFactory final : public ImagesGeneratorFactory {
public:
    FakeFactory(JobLog* log, Gate* gate = nullptr)
        : m_log(log)
        , m_gate(gate) {}

    std::unique_ptr<ImagesGenerator> createImageGenerator(const QList<int>& sizes,
                                                          const std::shared_ptr<FileData>& file) override {
        m_log->created.append(file->filePath());
        return std::make_unique<FakeGenerator>(sizes, file, m_log, m_gate);
    }

private:
    JobLog* m_log;
    Gate* m_gate;
};

// A job that never makes anything: records keep the blobs a test gave them.
class InertGenerator final : public ImagesGenerator {
public:
    using ImagesGenerator::ImagesGenerator;
    void run() override {}
};

class InertFactory final : public ImagesGeneratorFactory {
public:
    std::unique_ptr<ImagesGenerator> createImageGenerator(const QList<int>& sizes,
                                                          const std::shared_ptr<FileData>& file) override {
        return std::make_unique<InertGenerator>(sizes, file);
    }
};

// Runs the GUI thread's events until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace generationfixtures
