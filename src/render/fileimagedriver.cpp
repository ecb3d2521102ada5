/*
 * Turns the path tracer's half-float frames into one RGB888 image in main memory. A frame is sized
 * in update_begin, written through map_texture_buffer and swapped to the front by update_end; draw
 * later converts the front slot. The dirty flag marks a front slot that still has to be converted,
 * so a second draw without a new frame leaves the image as it is.
 */
#include "render/fileimagedriver.h"

#include "render/srgbutils.h"

#include <algorithm>

namespace {
constexpr ccl::half4 ClearPixel{};
}

bool FileImageDriver::update_begin(const Params& params, int, int) {
    // Only the path tracer's thread touches the back slot, so no lock is needed.
    const int width = std::max(params.full_size.x, 0);
    const int height = std::max(params.full_size.y, 0);
    // The sides are compared, not only the pixel count: 200 x 100 after 100 x 200 must
    // not keep the old sides.
    if (m_back.width == width && m_back.height == height)
        return true;
    m_back.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), ClearPixel);
    m_back.width = width;
    m_back.height = height;
    return true;
}

ccl::half4* FileImageDriver::map_texture_buffer() {
    return m_back.pixels.empty() ? nullptr : m_back.pixels.data();
}

void FileImageDriver::update_end() {
    std::scoped_lock lock(m_mutex);
    // Set under the same lock as the swap, so draw cannot see the flag without the new front slot.
    m_dirty = true;
    std::swap(m_front, m_back);
}

void FileImageDriver::zero() {
    std::scoped_lock lock(m_mutex);
    std::fill(m_front.pixels.begin(), m_front.pixels.end(), ClearPixel);
    std::fill(m_back.pixels.begin(), m_back.pixels.end(), ClearPixel);
    m_image = QImage();
    m_dirty = false;
}

void FileImageDriver::discardFrame() {
    std::scoped_lock lock(m_mutex);
    m_image = QImage();
    // Also drops a frame that was swapped in but not yet drawn; the next draw would convert it
    // otherwise.
    m_dirty = false;
}

void FileImageDriver::draw(const Params&) {
    std::scoped_lock lock(m_mutex);
    if (!m_dirty || m_front.width == 0)
        return;
    if (m_image.size() != QSize(m_front.width, m_front.height) || m_image.format() != QImage::Format_RGB888)
        m_image = QImage(m_front.width, m_front.height, QImage::Format_RGB888);
    convert_buffer_to_qimage(m_front, m_image);
    m_dirty = false;
}

void FileImageDriver::convert_buffer_to_qimage(const Slot& slot, QImage& image) const {
    if (slot.width <= 0 || slot.height <= 0 || image.width() < slot.width || image.height() < slot.height)
        return;
    // Three lookups per pixel; slot row 0 is the bottom of the picture.
    for (int row = 0; row < slot.height; ++row) {
        const ccl::half4* source =
            slot.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(slot.width);
        uchar* target = image.scanLine(slot.height - 1 - row);
        for (int x = 0; x < slot.width; ++x, target += 3) {
            target[0] = SrgbUtils::toByte(source[x].x);
            target[1] = SrgbUtils::toByte(source[x].y);
            target[2] = SrgbUtils::toByte(source[x].z);
        }
    }
}
