#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace ccl {

// Progress of a session: samples done out of samples wanted. The session's render
// thread advances it and calls the update callback there.
class Progress {
public:
    void set_update_callback(std::function<void()> callback);
    double get_progress() const;

    // Used by the session.
    void reset_sample(int total);
    void set_sample(int done);
    void set_update();

private:
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    std::mutex m_callbackMutex;
    std::function<void()> m_callback;
};

} // namespace ccl
