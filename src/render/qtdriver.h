#pragma once

#include "render/frameslots.h"

#include "cycles/session/display_driver.h"

#include <QImage>

#include <vector>

class QtDisplay;

// Display driver of the interactive display: the path tracer fills the write slot on its
// own threads, update_end exchanges the slots under the mutex and asks the display for a
// queued repaint, and draw converts the readable slot on the GUI thread.
class QtDriver final : public ccl::DisplayDriver {
public:
    using Slot = FrameSlots::Slot;

    explicit QtDriver(QtDisplay* display);
    ~QtDriver() override;

    void next_tile_begin() override {}
    bool update_begin(const Params& params, int texture_width, int texture_height) override;
    void update_end() override;
    ccl::half4* map_texture_buffer() override;
    void unmap_texture_buffer() override {}
    void zero() override;
    void draw(const Params& params) override;

private:
    void requestRepaint();
    static void convertRow(const Slot& slot, int row, uchar* target);

    QtDisplay* m_display;
    FrameSlots m_slots;
    std::vector<int> m_rows;
    QImage m_image;
};
