#include "cycles/util/progress.h"

namespace ccl {

void Progress::set_update_callback(std::function<void()> callback) {
    std::scoped_lock lock(m_callbackMutex);
    m_callback = std::move(callback);
}

double Progress::get_progress() const {
    const int total = m_total.load();
    return total > 0 ? static_cast<double>(m_done.load()) / total : 0.0;
}

void Progress::reset_sample(int total) {
    m_total = total;
    m_done = 0;
}

void Progress::set_sample(int done) { m_done = done; }

void Progress::set_update() {
    // Held while the callback runs, so that removing the callback waits for a call in flight.
    std::scoped_lock lock(m_callbackMutex);
    if (m_callback)
        m_callback();
}

} // namespace ccl
