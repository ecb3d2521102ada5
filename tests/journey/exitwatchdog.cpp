/*
 * start() leaves a detached thread sleeping for the bound; reached() swaps the stage text it
 * prints on waking. Only the pointer is kept, so pass string literals.
 */
#include "journey/exitwatchdog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
// Plain atomics: nothing to destroy while the count may still run at exit.
constinit std::atomic<const char*> g_stage{"running its last step"};
constinit std::atomic<bool> g_started{false};
} // namespace

void ExitWatchdog::start(std::chrono::seconds bound) {
    if (g_started.exchange(true))
        return;
    std::thread([bound] {
        std::this_thread::sleep_for(bound);
        std::fprintf(stderr,
                     "journey failed: the journey did not end within %lld s after its last step; it was %s\n",
                     static_cast<long long>(bound.count()), g_stage.load());
        std::fflush(stderr);
        // Skips exit handlers and static destructors, where the process may be hanging.
        std::_Exit(4);
    }).detach();
}

void ExitWatchdog::reached(const char* stage) { g_stage.store(stage); }
