#pragma once

#include "cycles/film.h"
#include "cycles/pathtracer.h"
#include "cycles/session/session.h"
#include "cycles/tracerscene.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <tbb/task_arena.h>

namespace ccl {

// The inner working of a Session: one render thread that waits for work, renders sample
// passes over tiles on a oneTBB arena and hands frames to the display driver.
//
// Locks: m_mutex guards the work state, m_driverMutex the driver and its last parameters.
// The scene's mutex, which guards the camera, is taken on its own in reset, never while
// m_mutex is held, so no two of them nest in opposite orders.
class SessionWorker {
public:
    explicit SessionWorker(Session& session);
    ~SessionWorker();

    void set_display_driver(std::unique_ptr<DisplayDriver> driver);
    void reset(const SessionParams& params, const BufferParams& buffer);
    void start();
    void set_pause(bool pause);
    void wait();
    void cancel();
    void draw();

private:
    struct Job {
        BufferParams buffer;
        int samples = 1;
        bool background = false;
        int threads = 0;
        CameraSnapshot camera;
    };

    void run();
    void prepare(const Job& job);
    bool render_pass(const Job& job, int sample);
    void deliver(const Job& job, int samples);
    void stop_thread();

    Session& m_session;

    std::mutex m_controlMutex; // serialises start, cancel and destruction
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_pending;
    std::optional<Job> m_last;
    bool m_paused = false;
    bool m_stop = false;
    bool m_running = false;
    bool m_working = false;
    std::atomic<bool> m_abort{false};
    std::thread m_thread;

    std::mutex m_driverMutex;
    std::unique_ptr<DisplayDriver> m_driver;
    DisplayDriver::Params m_driverParams;

    // Used by the render thread only.
    TracerScene m_tracerScene;
    std::optional<std::uint64_t> m_builtVersion;
    Film m_film;
    std::unique_ptr<tbb::task_arena> m_arena;
    int m_arenaThreads = -1;
};

} // namespace ccl
