/*
 * Answers a device query with one default CPU entry, or with an empty list when the mask lacks the
 * CPU bit.
 */
#include "cycles/device/device.h"

namespace ccl {

std::vector<DeviceInfo> Device::available_devices(uint mask) {
    if (!(mask & DEVICE_MASK_CPU))
        return {};
    return {DeviceInfo()};
}

} // namespace ccl
