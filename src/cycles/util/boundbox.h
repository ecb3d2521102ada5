/*
 * Holds a 2D rectangle spanning -1 to 1 on both axes by default.
 */
#pragma once

namespace ccl {

struct BoundBox2D {
    float left = -1.0f;
    float right = 1.0f;
    float bottom = -1.0f;
    float top = 1.0f;
};

} // namespace ccl
