#pragma once

namespace ccl {

// Size of the frame a session renders; the tracer renders full_width x full_height.
class BufferParams {
public:
    int width = 0;
    int height = 0;
    int full_x = 0;
    int full_y = 0;
    int full_width = 0;
    int full_height = 0;

    bool modified(const BufferParams& other) const {
        return width != other.width || height != other.height || full_x != other.full_x ||
               full_y != other.full_y || full_width != other.full_width || full_height != other.full_height;
    }
};

} // namespace ccl
