// Starts the exit watchdog with a bound of one second, then as told by its
// argument: "ends" returns from main at once, "hangs" sleeps in main, and
// "hangs-at-exit" returns from main into an exit handler that sleeps. A sleep
// lasts ten minutes, far past the bound.
#include "journey/exitwatchdog.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    ExitWatchdog::start(1s);
    if (mode == "hangs") {
        ExitWatchdog::reached("sleeping in main");
        std::this_thread::sleep_for(10min);
    } else if (mode == "hangs-at-exit") {
        std::atexit([] { std::this_thread::sleep_for(10min); });
        ExitWatchdog::reached("ending the process");
    } else if (mode != "ends") {
        return 2;
    }
    return 0;
}
