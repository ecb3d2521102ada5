#pragma once

// Delivers what is queued for the calling thread: posted events, queued calls, due timers and deferred
// deletes, and what they queue in turn. It counts passes of the event loop, not only time, so that a
// loaded machine that runs one pass in several milliseconds still gets through a chain of queued calls.
class QueuedEvents final {
public:
    static constexpr int Passes = 20;

    // At least Passes passes, and at least that many milliseconds.
    static void deliver(int milliseconds = 0);
};
