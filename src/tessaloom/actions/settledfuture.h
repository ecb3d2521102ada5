#pragma once

#include <QFuture>
#include <QString>

#include <exception>
#include <expected>

// Turns a future that may end cancelled or with an exception into one that
// always carries a result, so that whoever reads or waits on it gets an answer.
namespace SettledFuture {

template <typename T>
QFuture<std::expected<T, QString>> settle(QFuture<std::expected<T, QString>> future, const QString& stage) {
    using Outcome = std::expected<T, QString>;
    return future
        .then(QtFuture::Launch::Sync,
              [stage](QFuture<Outcome> finished) -> Outcome {
                  try {
                      // Rethrows what the stage threw; an exception also marks it cancelled.
                      finished.waitForFinished();
                      if (finished.resultCount() > 0)
                          return finished.result();
                  } catch (const std::exception& exception) {
                      return std::unexpected(
                          QString("%1 failed: %2").arg(stage, QString::fromUtf8(exception.what())));
                  } catch (...) {
                      return std::unexpected(QString("%1 failed").arg(stage));
                  }
                  return std::unexpected(QString("%1 was cancelled").arg(stage));
              })
        .onCanceled([stage]() -> Outcome { return std::unexpected(QString("%1 was cancelled").arg(stage)); });
}

} // namespace SettledFuture
