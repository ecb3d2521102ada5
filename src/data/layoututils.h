#pragma once

#include "common/pagelayout.h"

class PrintData;

// Page geometry, in inches, of a print's size, margins and margins position.
class LayoutUtils final {
public:
    // Texts that are no finite C-locale number count as 0, so a print without
    // a usable size gives the all-zero layout.
    static PageLayout convert(const PrintData& print);
};
