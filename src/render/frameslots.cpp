/*
 * Carries a frame through prepareWrite, mapWrite and exchange, which swaps two indices instead of
 * copying pixels.
 */
#include "render/frameslots.h"

#include <QtLogging>

#include <algorithm>

void FrameSlots::prepareWrite(const ccl::DisplayDriver::Params& params) {
    Slot& slot = m_slots[m_writeIndex];
    const int width = params.full_size.x;
    const int height = params.full_size.y;
    if (slot.width == width && slot.height == height)
        return;
    // Negative sides count as 0, so the slot ends up empty and mapWrite returns null. An unchanged
    // size never gets here and keeps the slot's old pixels.
    const auto count =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    slot.pixels.assign(count, ccl::half4{});
    slot.width = width;
    slot.height = height;
}

ccl::half4* FrameSlots::mapWrite() {
    Slot& slot = m_slots[m_writeIndex];
    if (slot.pixels.empty()) {
        qCritical("ERROR: Buffer is empty!");
        return nullptr;
    }
    return slot.pixels.data();
}

void FrameSlots::exchange() {
    std::scoped_lock lock(m_mutex);
    m_dirty = true;
    std::swap(m_writeIndex, m_readIndex);
}
