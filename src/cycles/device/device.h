/*
 * Declares the device kinds, the masks that select them, and the query that lists what is
 * available.
 */
#pragma once

#include "cycles/util/types.h"

#include <string>
#include <vector>

namespace ccl {

enum DeviceType {
    DEVICE_NONE = 0,
    DEVICE_CPU,
    DEVICE_CUDA,
    DEVICE_MULTI,
    DEVICE_OPTIX,
    DEVICE_HIP,
    DEVICE_METAL,
    DEVICE_ONEAPI,
    DEVICE_DUMMY
};

// A kind's bit is 1 shifted by its DeviceType value, so DEVICE_MASK_CPU is 1 << 1 = 2 and moves if
// the enum is reordered.
enum DeviceTypeMask : uint {
    DEVICE_MASK_CPU = 1u << DEVICE_CPU,
    DEVICE_MASK_ALL = ~0u,
};

// The defaults already describe the CPU, so available_devices() returns it unchanged.
struct DeviceInfo {
    DeviceType type = DEVICE_CPU;
    std::string description = "CPU";
    std::string id = "CPU";
    int num = 0;
};

class Device {
public:
    // This tracer renders on the CPU only.
    static std::vector<DeviceInfo> available_devices(uint mask = DEVICE_MASK_ALL);
};

} // namespace ccl
