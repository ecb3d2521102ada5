#pragma once

#include "cycles/session/display_driver.h"

#include <memory>
#include <mutex>
#include <vector>

// Display driver that keeps the last frame as floats and counts the frames, for tests.
class RecordingDriver final : public ccl::DisplayDriver {
public:
    struct Record {
        int frames = 0;
        int draws = 0;
        int width = 0;
        int height = 0;
        std::vector<float> rgb; // row 0 at the bottom
    };

    // The session owns the driver; the test keeps a pointer to what the driver shares.
    explicit RecordingDriver(std::shared_ptr<Record> record, std::shared_ptr<std::mutex> mutex)
        : m_record(std::move(record))
        , m_mutex(std::move(mutex)) {}

    void next_tile_begin() override {}
    bool update_begin(const Params& params, int, int) override {
        m_size = params.full_size;
        m_pixels.assign(static_cast<std::size_t>(m_size.x * m_size.y), ccl::half4{});
        return true;
    }
    ccl::half4* map_texture_buffer() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    void unmap_texture_buffer() override {}
    void update_end() override {
        std::scoped_lock lock(*m_mutex);
        ++m_record->frames;
        m_record->width = m_size.x;
        m_record->height = m_size.y;
        m_record->rgb.clear();
        for (const ccl::half4& p : m_pixels)
            for (ccl::half h : {p.x, p.y, p.z})
                m_record->rgb.push_back(ccl::half_to_float(h));
    }
    void zero() override {}
    void draw(const Params&) override {
        std::scoped_lock lock(*m_mutex);
        ++m_record->draws;
    }

private:
    std::shared_ptr<Record> m_record;
    std::shared_ptr<std::mutex> m_mutex;
    ccl::int2 m_size;
    std::vector<ccl::half4> m_pixels;
};
