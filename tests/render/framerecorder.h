/*
 * Copies each finished frame into a record that outlives the driver, so that a test can check
 * sizes and colours while a session owns the driver. Pixels are gathered in the driver's own
 * buffer from update_begin on; only update_end takes the lock and publishes them.
 */
#pragma once

#include "cycles/session/display_driver.h"

#include <memory>
#include <mutex>
#include <vector>

// What a RecordingDriver saw, shared between the test and the driver the session owns.
struct FrameRecord {
    struct Size {
        int width;
        int height;
        bool operator==(const Size&) const = default;
    };

    // Gives {-1, -1} while no frame has finished.
    Size last() const {
        std::scoped_lock lock(mutex);
        return sizes.empty() ? Size{-1, -1} : sizes.back();
    }
    std::size_t frameCount() const {
        std::scoped_lock lock(mutex);
        return sizes.size();
    }

    // Not recursive: a caller that holds it to read rgb must not call last or frameCount.
    mutable std::mutex mutex;
    std::vector<Size> sizes;
    std::vector<float> rgb; // last frame, row 0 at the bottom
    int sessions = 0;
};

class RecordingDriver final : public ccl::DisplayDriver {
public:
    explicit RecordingDriver(std::shared_ptr<FrameRecord> record)
        : m_record(std::move(record)) {}

    void next_tile_begin() override {}
    bool update_begin(const Params& params, int, int) override {
        m_size = params.full_size;
        // Refilled even at an unchanged size, so nothing carries over from the frame before.
        m_pixels.assign(static_cast<std::size_t>(m_size.x * m_size.y), ccl::half4{});
        return true;
    }
    // Null until update_begin has set a size with at least one pixel.
    ccl::half4* map_texture_buffer() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    void unmap_texture_buffer() override {}
    void update_end() override {
        std::scoped_lock lock(m_record->mutex);
        m_record->sizes.push_back({m_size.x, m_size.y});
        m_record->rgb.clear();
        for (const ccl::half4& p : m_pixels)
            for (ccl::half h : {p.x, p.y, p.z})
                m_record->rgb.push_back(ccl::half_to_float(h));
    }
    void zero() override {}
    void draw(const Params&) override {}

private:
    std::shared_ptr<FrameRecord> m_record;
    ccl::int2 m_size;
    std::vector<ccl::half4> m_pixels;
};
