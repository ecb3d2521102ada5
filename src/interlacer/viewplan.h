#pragma once

#include "interlacer/interlacerunnable.h"

#include <vector>

// What one window of the print shows of one view: the window columns that
// take it, with their weights and view columns, and the view row each
// window row reads.
struct ViewPlan {
    std::vector<ActiveColumn> columns;
    std::vector<unsigned int> rowOfWindowRow;
};
