#pragma once

#include "cycles/session/display_driver.h"

#include <QImage>

#include <mutex>
#include <vector>

// Display driver of the offline renderer: keeps the last frame and converts it into an
// RGB888 image on the thread that draws (the job's worker). The path tracer fills the back
// slot on its own threads; update_end exchanges it with the front slot under the mutex.
class FileImageDriver final : public ccl::DisplayDriver {
public:
    struct Slot {
        std::vector<ccl::half4> pixels;
        int width = 0;
        int height = 0;
    };

    FileImageDriver() = default;

    void next_tile_begin() override {}
    bool update_begin(const Params& params, int texture_width, int texture_height) override;
    void update_end() override;
    ccl::half4* map_texture_buffer() override;
    void unmap_texture_buffer() override {}
    void zero() override;
    void draw(const Params& params) override;

    // Null until a frame has been drawn, and again after zero or discardFrame. Not
    // locked: read it on the thread that called draw.
    QImage getImage() const { return m_image; }

    // Forgets the delivered frame and the converted image, so that a render that
    // delivers nothing yields a null image; the slots and their sizes are kept.
    void discardFrame();

    void convert_buffer_to_qimage(const Slot& slot, QImage& image) const;

private:
    Slot m_front;
    Slot m_back;
    std::mutex m_mutex;
    bool m_dirty = false;
    QImage m_image;
};
