#pragma once

#include "common/statuscontroller.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>
#include <type_traits>
#include <utility>

namespace ThreadUtils {

// Runs f(controller) on the global thread pool and returns the future of its
// result at once. The controller is captured by value, so it outlives the task;
// f is expected to poll it for cancellation.
template <typename F>
auto run(std::shared_ptr<StatusController> controller, F&& f)
    -> QFuture<std::invoke_result_t<std::decay_t<F>, std::shared_ptr<StatusController>>> {
    return QtConcurrent::run(
        QThreadPool::globalInstance(),
        [controller = std::move(controller), f = std::forward<F>(f)]() mutable { return f(controller); });
}

} // namespace ThreadUtils
