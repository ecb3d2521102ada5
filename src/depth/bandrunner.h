#pragma once

#include <functional>

// Runs a job split into bands of items on the calling thread and on the threads
// of the global pool that are free when it starts, at most the pool's thread
// count in all. It waits only for bands that are running, never for a task
// still queued, so it may be called from a pool thread, even of a pool of one
// thread (then the calling thread does every band).
class BandRunner final {
public:
    // Works on items [begin, end); false means interrupted: no band starts after it.
    using Work = std::function<bool(int begin, int end)>;
    // Called on the calling thread only, with the number of items done so far,
    // never decreasing, last with the total; false stops like an interrupted band.
    using Progress = std::function<bool(int done)>;

    // True when every band ran and neither a band nor the progress stopped the job.
    // An exception thrown by a band reaches the caller once the running bands ended.
    static bool run(int total, int bandSize, const Work& work, const Progress& progress = {});

    // Threads a run may use, the calling one included.
    static int threadCount();
};
