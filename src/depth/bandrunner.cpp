#include "depth/bandrunner.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <exception>
#include <memory>

namespace {
// Shared with the helper tasks, which may start after the run has ended; they
// then find no band left and never touch the work.
struct Bands {
    Bands(int totalItems, int itemsPerBand, const BandRunner::Work& job)
        : total(totalItems)
        , bandSize(itemsPerBand)
        , count((totalItems + itemsPerBand - 1) / itemsPerBand)
        , work(&job) {}

    const int total;
    const int bandSize;
    const int count;
    const BandRunner::Work* work;

    QMutex mutex;
    QWaitCondition changed;
    int next = 0;    // the next band to hand out
    int running = 0; // bands handed out and not yet finished
    int done = 0;    // items of the finished bands
    bool stopped = false;
    std::exception_ptr failure;

    bool claim(int& band) {
        QMutexLocker lock(&mutex);
        if (stopped || next >= count)
            return false;
        band = next++;
        ++running;
        return true;
    }

    // Runs one band and records its end; true when the job goes on.
    bool runBand(int band) {
        const int begin = band * bandSize;
        const int end = std::min(total, begin + bandSize);
        bool finished = false;
        std::exception_ptr thrown;
        try {
            finished = (*work)(begin, end);
        } catch (...) {
            thrown = std::current_exception();
        }
        QMutexLocker lock(&mutex);
        --running;
        done += end - begin;
        if (!finished)
            stopped = true;
        if (thrown && !failure)
            failure = thrown;
        changed.wakeAll();
        return finished;
    }

    void stop() {
        QMutexLocker lock(&mutex);
        stopped = true;
    }
};

void helpOut(const std::shared_ptr<Bands>& bands) {
    int band = 0;
    while (bands->claim(band))
        if (!bands->runBand(band))
            return;
}
} // namespace

int BandRunner::threadCount() { return std::max(1, QThreadPool::globalInstance()->maxThreadCount()); }

bool BandRunner::run(int total, int bandSize, const Work& work, const Progress& progress) {
    if (total <= 0)
        return !progress || progress(0);
    auto bands = std::make_shared<Bands>(total, std::max(1, bandSize), work);

    // tryStart() never queues: a helper runs at once on a free thread or not at all.
    const int helpers = std::min(threadCount() - 1, bands->count - 1);
    for (int i = 0; i < helpers; ++i)
        if (!QThreadPool::globalInstance()->tryStart([bands] { helpOut(bands); }))
            break;

    int reported = -1;
    auto report = [&](int done) {
        if (!progress || done == reported)
            return;
        reported = done;
        if (!progress(done))
            bands->stop();
    };
    int band = 0;
    while (bands->claim(band)) {
        bands->runBand(band);
        QMutexLocker lock(&bands->mutex);
        const int done = bands->done;
        lock.unlock();
        report(done);
    }

    QMutexLocker lock(&bands->mutex);
    for (;;) {
        const int done = bands->done;
        const bool idle = bands->running == 0;
        lock.unlock();
        report(done);
        lock.relock();
        if (idle && bands->done == done)
            break;
        if (bands->running > 0 && bands->done == done)
            bands->changed.wait(&bands->mutex);
    }
    if (bands->failure)
        std::rethrow_exception(bands->failure);
    return !bands->stopped && bands->done == total;
}
