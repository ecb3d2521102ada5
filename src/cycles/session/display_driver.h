#pragma once

#include "cycles/util/half.h"
#include "cycles/util/types.h"

namespace ccl {

class GraphicsInteropDevice {};
class GraphicsInteropBuffer {};

// Receives the frames of a session. The session calls everything but draw() from its
// render thread: update_begin, then map_texture_buffer, write full_size pixels of half4
// (row 0 is the bottom of the picture), unmap_texture_buffer and update_end.
class DisplayDriver {
public:
    class Params {
    public:
        int2 size;
        int2 full_offset;
        int2 full_size;

        bool modified(const Params& other) const {
            return !(size == other.size && full_offset == other.full_offset && full_size == other.full_size);
        }
    };

    virtual ~DisplayDriver() = default;

    virtual void next_tile_begin() = 0;
    virtual bool update_begin(const Params& params, int texture_width, int texture_height) = 0;
    virtual void update_end() = 0;
    virtual void flush() {}
    virtual half4* map_texture_buffer() = 0;
    virtual void unmap_texture_buffer() = 0;
    virtual GraphicsInteropDevice graphics_interop_get_device() { return {}; }
    virtual void graphics_interop_update_buffer() {}
    virtual void graphics_interop_activate() {}
    virtual void graphics_interop_deactivate() {}
    virtual void zero() = 0;
    virtual void draw(const Params& params) = 0;
};

} // namespace ccl
