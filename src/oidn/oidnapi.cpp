// The C entry points: handle checks, then the device and filter objects.
// No exception crosses into the caller; each becomes a recorded error.

#include "oidn/oidndevice.h"
#include "oidn/oidnfilter.h"
#include "oidn/oidnimage.h"

#include <OpenImageDenoise/oidn.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace {
// Handles are the object pointers under an opaque C type, cast back to the same class they came
// from; null stays null in both directions.
OidnDevice* object(OIDNDevice handle) { return reinterpret_cast<OidnDevice*>(handle); }
OidnFilter* object(OIDNFilter handle) { return reinterpret_cast<OidnFilter*>(handle); }
OIDNDevice handle(OidnDevice* device) { return reinterpret_cast<OIDNDevice>(device); }
OIDNFilter handle(OidnFilter* filter) { return reinterpret_cast<OIDNFilter>(filter); }

// Runs call and turns whatever it throws into an entry in errors. bad_alloc is caught first
// because it derives from std::exception and would otherwise be recorded as unknown.
template <class Call> void guarded(OidnErrorSlot& errors, Call&& call) {
    try {
        call();
    } catch (const std::bad_alloc&) {
        errors.record(OIDN_ERROR_OUT_OF_MEMORY, "out of memory");
    } catch (const std::exception& failure) {
        errors.record(OIDN_ERROR_UNKNOWN, failure.what());
    } catch (...) {
        errors.record(OIDN_ERROR_UNKNOWN, "unknown failure");
    }
}

// A null handle leads to no device, so the error goes to the calling thread's slot.
void recordNull(const char* what) {
    OidnErrorSlot::forThread().record(OIDN_ERROR_INVALID_ARGUMENT, std::string(what) + " handle is null");
}

// Runs call(filter, name) with a valid filter and name, else records why not.
template <class Call> void withFilterName(OIDNFilter filterHandle, const char* name, Call&& call) {
    OidnFilter* filter = object(filterHandle);
    if (!filter)
        return recordNull("filter");
    OidnErrorSlot& errors = filter->device().errors();
    // Checked before the string_view is built, which is undefined for a null pointer. The filter
    // is known by now, so the error goes to its device.
    if (!name)
        return errors.record(OIDN_ERROR_INVALID_ARGUMENT, "name is null");
    guarded(errors, [&] { call(*filter, std::string_view(name)); });
}
} // namespace

extern "C" {

OIDNDevice oidnNewDevice(OIDNDeviceType type) {
    // A C caller can pass a number outside the enum, hence the test against both known values. No
    // device exists yet, so the thread's slot takes the error.
    if (type != OIDN_DEVICE_TYPE_DEFAULT && type != OIDN_DEVICE_TYPE_CPU) {
        OidnErrorSlot::forThread().record(OIDN_ERROR_UNSUPPORTED_HARDWARE,
                                          "unsupported device type " +
                                              std::to_string(static_cast<int>(type)) +
                                              " (only the CPU is available)");
        return nullptr;
    }
    // Stays null when the constructor or allocation throws, so the caller gets a null handle. A
    // new device starts with one reference, which the caller owns.
    OidnDevice* device = nullptr;
    guarded(OidnErrorSlot::forThread(), [&] { device = new OidnDevice(); });
    return handle(device);
}

void oidnRetainDevice(OIDNDevice device) {
    if (device)
        object(device)->retain();
}

// Null is ignored here and in the retain calls without recording an error.
void oidnReleaseDevice(OIDNDevice device) {
    if (device)
        object(device)->release();
}

void oidnCommitDevice(OIDNDevice device) {
    if (!device)
        return recordNull("device");
    object(device)->commit();
}

OIDNError oidnGetDeviceError(OIDNDevice device, const char** outMessage) {
    // The reason for a failed oidnNewDevice is therefore found only by a null query on the same
    // thread.
    OidnErrorSlot& errors = device ? object(device)->errors() : OidnErrorSlot::forThread();
    return errors.take(outMessage);
}

OIDNFilter oidnNewFilter(OIDNDevice deviceHandle, const char* type) {
    OidnDevice* device = object(deviceHandle);
    if (!device) {
        recordNull("device");
        return nullptr;
    }
    // The checks run in order and the first that fails is reported: an uncommitted device with a
    // wrong type gives INVALID_OPERATION.
    if (!device->isCommitted()) {
        device->errors().record(OIDN_ERROR_INVALID_OPERATION, "the device is not committed");
        return nullptr;
    }
    if (!type || std::string_view(type) != "RT") {
        device->errors().record(OIDN_ERROR_INVALID_ARGUMENT,
                                "unknown filter type \"" + std::string(type ? type : "") + "\"");
        return nullptr;
    }
    OidnFilter* filter = nullptr;
    // The filter retains the device, so the caller may release its own device handle while the
    // filter is still in use.
    guarded(device->errors(), [&] { filter = new OidnFilter(*device); });
    return handle(filter);
}

void oidnRetainFilter(OIDNFilter filter) {
    if (filter)
        object(filter)->retain();
}

void oidnReleaseFilter(OIDNFilter filter) {
    if (filter)
        object(filter)->release();
}

void oidnSetSharedFilterImage(OIDNFilter filter, const char* name, void* devPtr, OIDNFormat format,
                              size_t width, size_t height, size_t byteOffset, size_t pixelByteStride,
                              size_t rowByteStride) {
    withFilterName(filter, name, [&](OidnFilter& f, std::string_view n) {
        // Only the name is checked at this point; a bad format, size or stride is reported by
        // oidnCommitFilter.
        f.setImage(n, OidnImage(devPtr, format, width, height, byteOffset, pixelByteStride, rowByteStride));
    });
}

void oidnUnsetFilterImage(OIDNFilter filter, const char* name) {
    withFilterName(filter, name, [](OidnFilter& f, std::string_view n) { f.unsetImage(n); });
}

void oidnSetFilterBool(OIDNFilter filter, const char* name, bool value) {
    withFilterName(filter, name, [value](OidnFilter& f, std::string_view n) { f.setBool(n, value); });
}

bool oidnGetFilterBool(OIDNFilter filter, const char* name) {
    // Returned unchanged when the handle or name is invalid, so false can also mean failure; the
    // recorded error tells the two apart.
    bool value = false;
    withFilterName(filter, name, [&value](OidnFilter& f, std::string_view n) { value = f.getBool(n); });
    return value;
}

void oidnSetFilterProgressMonitorFunction(OIDNFilter filter, OIDNProgressMonitorFunction func,
                                          void* userPtr) {
    if (!filter)
        return recordNull("filter");
    // Stores two pointers and cannot throw, so it runs without guarded(). The filter stays
    // committed.
    object(filter)->setProgressMonitor(func, userPtr);
}

void oidnCommitFilter(OIDNFilter filter) {
    if (!filter)
        return recordNull("filter");
    // The checks in commit() record their own errors; the guard is for exceptions, such as a
    // failed allocation while a message is built.
    guarded(object(filter)->device().errors(), [filter] { object(filter)->commit(); });
}

void oidnExecuteFilter(OIDNFilter filter) {
    if (!filter)
        return recordNull("filter");
    // Catches what the denoiser throws too: an OpenCV exception derives from std::exception and is
    // recorded as OIDN_ERROR_UNKNOWN with its text.
    guarded(object(filter)->device().errors(), [filter] { object(filter)->execute(); });
}

} // extern "C"
