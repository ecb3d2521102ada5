#include "tessaloom/actions/batchreport.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>

BatchReport::BatchReport(int total)
    : m_total(total) {}

void BatchReport::addFailure(qsizetype position, const QString& fileName, const QString& reason) {
    QMutexLocker lock(&m_mutex);
    m_failures.append({position, fileName, reason});
    std::stable_sort(m_failures.begin(), m_failures.end(),
                     [](const Failure& a, const Failure& b) { return a.position < b.position; });
}

void BatchReport::addWrite(const QFuture<void>& write) {
    QMutexLocker lock(&m_mutex);
    m_writes.append(write);
}

QList<BatchReport::Failure> BatchReport::failures() const {
    QMutexLocker lock(&m_mutex);
    return m_failures;
}

QList<QFuture<void>> BatchReport::writes() const {
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

QString BatchReport::summary() const {
    const QList<Failure> failed = failures();
    if (failed.isEmpty())
        return {};
    QString text = QCoreApplication::translate("BatchReport", "Processed %1 of %2 images; %3 failed:")
                       .arg(processed())
                       .arg(m_total)
                       .arg(failed.size());
    const qsizetype listed = std::min<qsizetype>(failed.size(), LISTED_FAILURES);
    for (qsizetype i = 0; i < listed; ++i)
        text += QStringLiteral("\n%1: %2").arg(failed[i].fileName, failed[i].reason);
    if (failed.size() > listed)
        text += QLatin1Char('\n') +
                QCoreApplication::translate("BatchReport", "...and %1 more").arg(failed.size() - listed);
    return text;
}
