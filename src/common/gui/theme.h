#pragma once

#include <cstdint>

// The two looks of the program; the setting "theme" holds the value's name.
enum Theme : std::int32_t {
    Dark = 0,
    Light = 1,
};
