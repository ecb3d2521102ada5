#pragma once

// C interface of the denoiser: devices, filters and images shared with the
// caller. Handles are reference counted; every call accepts a null handle.

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    OIDN_DEVICE_TYPE_DEFAULT = 0,
    OIDN_DEVICE_TYPE_CPU = 1,
} OIDNDeviceType;

typedef enum {
    OIDN_ERROR_NONE = 0,
    OIDN_ERROR_UNKNOWN = 1,
    OIDN_ERROR_INVALID_ARGUMENT = 2,
    OIDN_ERROR_INVALID_OPERATION = 3,
    OIDN_ERROR_OUT_OF_MEMORY = 4,
    OIDN_ERROR_UNSUPPORTED_HARDWARE = 5,
    OIDN_ERROR_CANCELLED = 6,
} OIDNError;

typedef enum {
    OIDN_FORMAT_UNDEFINED = 0,
    OIDN_FORMAT_FLOAT = 1,
    OIDN_FORMAT_FLOAT2 = 2,
    OIDN_FORMAT_FLOAT3 = 3,
    OIDN_FORMAT_FLOAT4 = 4,
} OIDNFormat;

// Called from the executing thread with a rising fraction in [0, 1];
// returning false cancels the execution.
typedef bool (*OIDNProgressMonitorFunction)(void* userPtr, double n);

typedef struct OIDNDeviceImpl* OIDNDevice;
typedef struct OIDNFilterImpl* OIDNFilter;

// Devices. Errors of calls without a valid device go to a per-thread slot,
// read with oidnGetDeviceError(NULL, ...).
OIDNDevice oidnNewDevice(OIDNDeviceType type);
void oidnRetainDevice(OIDNDevice device);
void oidnReleaseDevice(OIDNDevice device);
void oidnCommitDevice(OIDNDevice device);
// Returns the first error since the last query and clears it. The message
// stays valid until the next query on the same device (or thread).
OIDNError oidnGetDeviceError(OIDNDevice device, const char** outMessage);

// Filters. Only the "RT" filter exists.
OIDNFilter oidnNewFilter(OIDNDevice device, const char* type);
void oidnRetainFilter(OIDNFilter filter);
void oidnReleaseFilter(OIDNFilter filter);

// Images "color" (input) and "output"; the same buffer for both denoises in
// place. Strides of 0 mean packed pixels and rows.
void oidnSetSharedFilterImage(OIDNFilter filter, const char* name, void* devPtr, OIDNFormat format,
                              size_t width, size_t height, size_t byteOffset, size_t pixelByteStride,
                              size_t rowByteStride);
void oidnUnsetFilterImage(OIDNFilter filter, const char* name);

// Boolean parameter "srgb": the colour is sRGB-encoded rather than linear;
// both are low dynamic range, 0 to 1.
void oidnSetFilterBool(OIDNFilter filter, const char* name, bool value);
bool oidnGetFilterBool(OIDNFilter filter, const char* name);

void oidnSetFilterProgressMonitorFunction(OIDNFilter filter, OIDNProgressMonitorFunction func, void* userPtr);

// Validates the images and parameters; execution needs a committed filter.
void oidnCommitFilter(OIDNFilter filter);
void oidnExecuteFilter(OIDNFilter filter);

#ifdef __cplusplus
}
#endif
