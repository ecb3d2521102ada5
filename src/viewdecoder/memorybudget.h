#pragma once

#include <cstdint>

// How many bytes of pixels the program lets a picture take in memory by
// default: three quarters of the machine's memory.
class MemoryBudget {
public:
    static std::uint64_t bytes();
};
