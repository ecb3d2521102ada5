#pragma once

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

// What one batch over the views achieved: the views done, the views and writes
// that failed with their reasons, and the writer tasks still to wait for.
// Filled from the runner's and writers' threads, read on the GUI thread once
// the runner and every writer have finished.
class BatchReport final {
public:
    struct Failure {
        qsizetype position; // of the view in the batch; the box lists failures in this order
        QString fileName;
        QString reason;
    };

    explicit BatchReport(int total);

    void addDone() { ++m_done; }
    // A view whose file could not be written no longer counts as done.
    void takeBackDone() { --m_done; }
    void addFailure(qsizetype position, const QString& fileName, const QString& reason);
    void addWrite(const QFuture<void>& write);

    int total() const { return m_total; }
    int processed() const { return m_done.load(); }
    QList<Failure> failures() const;
    QList<QFuture<void>> writes() const;

    // Empty for a clean batch; otherwise the lines of the closing box.
    QString summary() const;

    static constexpr int LISTED_FAILURES = 10;

private:
    const int m_total;
    std::atomic<int> m_done{0};
    mutable QMutex m_mutex;
    QList<Failure> m_failures;
    QList<QFuture<void>> m_writes;
};
