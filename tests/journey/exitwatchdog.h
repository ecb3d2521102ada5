#pragma once

#include <chrono>

// Fails the journey when the process has not ended within a bound of its last
// step. It counts on a thread of its own, so it fires where no event loop runs
// any more: in the application's close, a thread pool's wait at exit, the
// static destructors. It then names how far the process got, writes to the
// error stream and ends the process at once with code 4.
class ExitWatchdog final {
public:
    ExitWatchdog() = delete;

    // Starts the count once; later calls do nothing. The thread is detached, so
    // a process that ends in time ends it with nothing to join.
    static void start(std::chrono::seconds bound);
    // Names the stage the process has reached, as "closing the application".
    static void reached(const char* stage);
};
