#pragma once

#include "common/marginsposition.h"
#include "common/pagelayout.h"

namespace PageUtils {

// Page of width x height with the given margins. INSIDE takes the margins out
// of the page and keeps the page's aspect ratio for the centred content, so one
// pair of margins may grow; OUTSIDE adds them around the size. A page without
// area gives the all-zero layout.
PageLayout convert(double width, double height, double marginWidth, double marginHeight,
                   MarginsPosition position);

} // namespace PageUtils
