#include "render/qtdriver.h"

#include "render/qtdisplay.h"
#include "render/srgbutils.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

namespace {
void clear(QtDriver::Slot& slot) { std::fill(slot.pixels.begin(), slot.pixels.end(), ccl::half4{}); }
} // namespace

QtDriver::QtDriver(QtDisplay* display)
    : m_display(display) {}

QtDriver::~QtDriver() { m_display = nullptr; }

bool QtDriver::update_begin(const Params& params, int, int) {
    m_slots.prepareWrite(params);
    return true;
}

ccl::half4* QtDriver::map_texture_buffer() { return m_slots.mapWrite(); }

void QtDriver::update_end() {
    m_slots.exchange();
    requestRepaint();
}

void QtDriver::zero() {
    QImage black;
    {
        std::scoped_lock lock(m_slots.mutex());
        clear(m_slots.readable());
        clear(m_slots.writable());
        m_slots.setDirty(true);
        if (m_display && !m_image.isNull()) {
            m_image.fill(Qt::black);
            black = m_image;
        }
    }
    if (!m_display)
        return;
    if (!black.isNull()) {
        // The display's image is only replaced on the GUI thread.
        QtDisplay* display = m_display;
        QMetaObject::invokeMethod(
            display, [display, black] { display->setImage(black); }, Qt::QueuedConnection);
    }
    requestRepaint();
}

void QtDriver::requestRepaint() {
    if (m_display)
        QMetaObject::invokeMethod(m_display, "update", Qt::QueuedConnection);
}

void QtDriver::draw(const Params&) {
    if (!m_display)
        return;
    std::scoped_lock lock(m_slots.mutex());
    const Slot& slot = m_slots.readable();
    if (slot.width <= 0 || slot.height <= 0 || slot.pixels.empty())
        return;
    if (!m_slots.isDirty() && !m_image.isNull())
        return; // the display already shows this frame
    if (m_image.size() != QSize(slot.width, slot.height) || m_image.format() != QImage::Format_RGB32)
        m_image = QImage(slot.width, slot.height, QImage::Format_RGB32);
    else
        m_image.detach(); // the display keeps its copy of the previous frame
    m_rows.resize(static_cast<std::size_t>(slot.height));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    uchar* bits = m_image.bits();
    const qsizetype bytesPerLine = m_image.bytesPerLine();
    // One task per row on the global pool; the calling thread takes part as well.
    QtConcurrent::blockingMap(m_rows, [&slot, bits, bytesPerLine](int row) {
        convertRow(slot, row, bits + bytesPerLine * (slot.height - 1 - row));
    });
    m_slots.setDirty(false);
    m_display->setImage(m_image);
}

void QtDriver::convertRow(const Slot& slot, int row, uchar* target) {
    // Slot row 0 is the bottom of the picture; the caller passes the flipped image line.
    const ccl::half4* source =
        slot.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(slot.width);
    for (int x = 0; x < slot.width; ++x, target += 4) {
        const ccl::half4& pixel = source[x];
        target[0] = SrgbUtils::toByte(pixel.z);
        target[1] = SrgbUtils::toByte(pixel.y);
        target[2] = SrgbUtils::toByte(pixel.x);
        target[3] = 255;
    }
}
