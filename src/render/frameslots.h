#pragma once

#include "cycles/session/display_driver.h"
#include "cycles/util/half.h"

#include <mutex>
#include <vector>

// The double buffer of the live display drivers. The path tracer's thread sizes and
// fills the write slot without the lock (it is the slot's only writer, and drawing never
// reads it); exchange() hands it over to the reader under the mutex and marks the frame
// new. Everything else about the readable slot happens under mutex().
class FrameSlots final {
public:
    struct Slot {
        std::vector<ccl::half4> pixels;
        int width = 0;
        int height = 0;
    };

    // Path tracer's thread: takes the frame's full size; a new size clears the slot.
    void prepareWrite(const ccl::DisplayDriver::Params& params);
    // Path tracer's thread: the write slot's pixels; null, with "ERROR: Buffer is empty!",
    // before any frame size.
    ccl::half4* mapWrite();
    // Path tracer's thread: the written slot becomes the readable one.
    void exchange();

    std::mutex& mutex() { return m_mutex; }
    // Under mutex().
    Slot& readable() { return m_slots[m_readIndex]; }
    Slot& writable() { return m_slots[m_writeIndex]; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }

private:
    Slot m_slots[2];
    std::mutex m_mutex;
    int m_writeIndex = 0;
    int m_readIndex = 1;
    bool m_dirty = false;
};
