/*
 * Runs a session's rendering on one thread. Control calls leave a job and flags under m_mutex and
 * wake the thread, which prepares scene and film, adds one sample per pixel in each pass and hands
 * frames to the display driver. m_abort cuts a pass short, and per-tile sample counts let it be
 * taken up again, so a pause loses no finished tile while a reset starts over at sample 0. Start
 * and cancel take m_controlMutex before m_mutex; keep that order.
 */
#include "cycles/sessionworker.h"

#include "cycles/scene/camera.h"
#include "cycles/scene/geometry.h"
#include "cycles/scene/object.h"
#include "cycles/scene/shader.h"

#include <tbb/parallel_for.h>

#include <algorithm>

namespace ccl {

namespace {
// Node flags catch edits that leave the scene's version alone: Shader::set_graph, for one, tags
// just the shader.
bool contentsModified(const Scene& scene) {
    const auto modified = [](const auto& nodes) {
        return std::any_of(nodes.begin(), nodes.end(), [](const Node* node) { return node->is_modified(); });
    };
    return modified(scene.objects) || modified(scene.geometry) || modified(scene.shaders);
}

void clearModified(Scene& scene) {
    for (Node* node : scene.objects)
        node->clear_modified();
    for (Node* node : scene.geometry)
        node->clear_modified();
    for (Node* node : scene.shaders)
        node->clear_modified();
}
} // namespace

SessionWorker::SessionWorker(Session& session)
    : m_session(session) {}

SessionWorker::~SessionWorker() { cancel(); }

void SessionWorker::set_display_driver(std::unique_ptr<DisplayDriver> driver) {
    // Declared outside the locked block, so the previous driver is destroyed after m_driverMutex
    // is released.
    std::unique_ptr<DisplayDriver> old;
    {
        std::scoped_lock lock(m_driverMutex);
        old = std::exchange(m_driver, std::move(driver));
        m_driverParams = {};
    }
}

void SessionWorker::reset(const SessionParams& params, const BufferParams& buffer) {
    Job job;
    job.buffer = buffer;
    job.samples = std::max(params.samples, 1);
    job.background = params.background;
    job.threads = params.threads;
    {
        // The host writes the camera under the scene's lock; copy it under the same lock.
        std::scoped_lock sceneLock(m_session.scene->mutex);
        job.camera = CameraSnapshot::of(*m_session.scene->camera);
    }
    std::scoped_lock lock(m_mutex);
    // A later reset replaces a job not yet taken. m_last keeps a copy for start, since stopping
    // the thread drops m_pending.
    m_pending = job;
    m_last = job;
    // Set under m_mutex because run clears it under the same lock as it takes the job, so this
    // request can't be wiped before the job is seen.
    m_abort = true;
    m_changed.notify_all();
}

void SessionWorker::start() {
    std::scoped_lock control(m_controlMutex);
    std::scoped_lock lock(m_mutex);
    if (m_running)
        return;
    if (!m_pending && m_last)
        m_pending = m_last; // restart after a cancel
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void SessionWorker::set_pause(bool pause) {
    std::scoped_lock lock(m_mutex);
    m_paused = pause;
    // m_working stays as it is, so after the pause run goes on with the same job and sample.
    if (pause)
        m_abort = true;
    m_changed.notify_all();
}

void SessionWorker::wait() {
    std::unique_lock lock(m_mutex);
    // A paused session with work left keeps the caller here until it is resumed or cancelled.
    m_changed.wait(lock, [this] { return !m_running || (!m_pending && !m_working); });
}

void SessionWorker::cancel() {
    std::scoped_lock control(m_controlMutex);
    stop_thread();
}

void SessionWorker::stop_thread() {
    {
        std::scoped_lock lock(m_mutex);
        if (!m_running)
            return;
        m_stop = true;
        m_abort = true;
        m_changed.notify_all();
    }
    // Joined without m_mutex, which run must take to see m_stop. m_running falls after the join,
    // so start never assigns over a thread that is still joinable.
    m_thread.join();
    std::scoped_lock lock(m_mutex);
    m_running = false;
    m_working = false;
    m_pending.reset();
    m_stop = false;
    m_changed.notify_all();
}

void SessionWorker::draw() {
    std::scoped_lock lock(m_driverMutex);
    if (m_driver)
        m_driver->draw(m_driverParams);
}

void SessionWorker::prepare(const Job& job) {
    Scene& scene = *m_session.scene;
    // Camera-only resets keep the BVH; anything else rebuilds it. The scene's lock is not
    // held here: hosts change geometry and shading only while the session is not
    // rendering (a new scene gets a new session), and the lock guards the camera, which
    // hosts move while a build (and its texture loading) may take a while.
    if (!m_builtVersion || *m_builtVersion != scene.contents_version() || contentsModified(scene)) {
        m_tracerScene.build(scene);
        clearModified(scene);
        m_builtVersion = scene.contents_version();
    }
    m_film.reset(job.buffer.full_width, job.buffer.full_height);
    // The arena is kept between jobs and replaced when the thread count changes; a count of 0 or
    // less lets oneTBB choose.
    if (m_arenaThreads != job.threads || !m_arena) {
        m_arena = std::make_unique<tbb::task_arena>(job.threads > 0 ? job.threads
                                                                    : int{tbb::task_arena::automatic});
        m_arenaThreads = job.threads;
    }
    m_session.progress.reset_sample(job.samples);
}

// Adds the given sample to each tile that lacks it. With sample 3 and 10 tiles, an abort after 6
// leaves those at 4 samples and the rest at 3; the result is false, and the next call renders the
// remaining 4.
bool SessionWorker::render_pass(const Job& job, int sample) {
    const PathTracer tracer(m_tracerScene, job.camera, m_film.width(), m_film.height());
    m_arena->execute([&] {
        tbb::parallel_for(0, m_film.tile_count(), [&](int tile) {
            // Resets, pauses and cancels are felt within one tile.
            if (m_abort.load(std::memory_order_relaxed) || m_film.tile_samples(tile) != sample)
                return;
            int x0, y0, x1, y1;
            m_film.tile_bounds(tile, x0, y0, x1, y1);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    m_film.add(x, y, tracer.sample_pixel(x, y, static_cast<std::uint32_t>(sample)));
            m_film.finish_tile_sample(tile);
        });
    });
    // The counts decide, not m_abort: an abort that arrives once the last tile has begun still
    // leaves a complete pass.
    for (int tile = 0; tile < m_film.tile_count(); ++tile)
        if (m_film.tile_samples(tile) != sample + 1)
            return false;
    return true;
}

void SessionWorker::deliver(const Job& job, int samples) {
    std::scoped_lock lock(m_driverMutex);
    if (!m_driver)
        return;
    DisplayDriver::Params params;
    params.size = make_int2(job.buffer.width, job.buffer.height);
    params.full_offset = make_int2(0, 0);
    params.full_size = make_int2(job.buffer.full_width, job.buffer.full_height);
    if (!m_driver->update_begin(params, job.buffer.width, job.buffer.height))
        return;
    // A null buffer skips the pixels, yet unmap and update_end still close what update_begin
    // opened.
    if (half4* pixels = m_driver->map_texture_buffer())
        m_film.write(pixels, samples);
    m_driver->unmap_texture_buffer();
    m_driver->update_end();
    m_driverParams = params;
}

void SessionWorker::run() {
    Job job;
    int samplesDone = 0;
    for (;;) {
        bool fresh = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || (!m_paused && (m_pending || m_working)); });
            if (m_stop)
                return;
            if (m_pending) {
                job = *m_pending;
                m_pending.reset();
                m_working = true;
                fresh = true;
            }
            m_abort = false;
        }
        if (fresh) {
            prepare(job);
            samplesDone = 0;
        }
        if (m_film.tile_count() > 0 && samplesDone < job.samples) {
            // Back to the wait, which sorts out whether a stop, a pause or a new job cut the pass
            // short.
            if (!render_pass(job, samplesDone))
                continue;
            ++samplesDone;
            m_session.progress.set_sample(samplesDone);
            const bool finished = samplesDone == job.samples;
            if (!m_abort && (!job.background || finished))
                deliver(job, samplesDone);
            m_session.progress.set_update();
            if (!finished)
                continue;
        }
        std::scoped_lock lock(m_mutex);
        // If a reset came in meanwhile, m_working stays set and wait holds on until that job is
        // done too.
        if (!m_pending)
            m_working = false; // idle until the next reset
        m_changed.notify_all();
    }
}

} // namespace ccl
