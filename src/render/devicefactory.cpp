/*
 * Picks the first CPU device listed, or a default-constructed DeviceInfo when none is.
 */
#include "render/devicefactory.h"

ccl::DeviceInfo DeviceFactory::deviceInfo() {
    for (const ccl::DeviceInfo& device : ccl::Device::available_devices(ccl::DEVICE_MASK_ALL))
        if (device.type == ccl::DEVICE_CPU)
            return device;
    return ccl::DeviceInfo();
}
