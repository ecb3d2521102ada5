#pragma once

#include "cycles/util/types.h"

#include <OpenImageIO/ustring.h>

namespace ccl {

using ustring = OIIO::ustring;

// Colour space of 8-bit texture data encoded with the sRGB curve; decoded to linear at lookup.
extern const ustring u_colorspace_srgb;
// Data taken as it is.
extern const ustring u_colorspace_raw;

float color_srgb_to_linear(float c);

} // namespace ccl
