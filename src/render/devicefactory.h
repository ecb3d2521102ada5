#pragma once

#include "cycles/device/device.h"

// Chooses the render device: the simulation always renders on the CPU.
class DeviceFactory {
public:
    static ccl::DeviceInfo deviceInfo();
};
