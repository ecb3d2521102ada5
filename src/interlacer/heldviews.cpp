/*
 * Decodes view files in parallel and keeps their pixels, in the smaller byte form for as long as
 * the values allow. The constructor queues one task per file; each fills a view of its own and
 * publishes it in its slot under the mutex, where view() waits for it. Pixels are reserved in the
 * budget before they are allocated. release() reuses the same pool to free the pixels, and the
 * destructor waits for whatever is still running.
 */
#include "interlacer/heldviews.h"

#include "viewdecoder/uprightraster.h"
#include "viewdecoder/viewdecoder.h"
#include "viewdecoder/viewsource.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace {
// True when every quantum is a byte times 257; the bytes are then written.
bool narrow(const std::uint16_t* quanta, std::size_t count, std::uint8_t* bytes) {
    // The loop runs to the end without an early exit. After a false result the bytes are useless,
    // which is harmless as the caller passes a scratch row.
    bool exact = true;
    for (std::size_t i = 0; i < count; ++i) {
        // 65535 / 257 is 255 and multiplies back exactly; 1000 / 257 is 3, which gives 771, so
        // 1000 needs 16 bits.
        const unsigned int byte = quanta[i] / 257u;
        exact &= byte * 257u == quanta[i];
        bytes[i] = std::uint8_t(byte);
    }
    return exact;
}

// From bytes to quanta once a row holds a quantum that no byte gives; false
// when the budget or the allocator cannot give them. It throws nothing: the
// decoder that calls the row handler may take an exception for a failure of
// its own.
bool widen(HeldViews::View& view) {
    const std::size_t count = view.bytes.size();
    std::unique_ptr<BudgetReservation> memory;
    try {
        // Both forms exist during the conversion, so the new reservation is taken while the old
        // one still stands. On failure the view stays as bytes.
        memory = std::make_unique<BudgetReservation>(count * sizeof(std::uint16_t));
        if (!memory->isGranted())
            return false;
        view.quanta.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Converts the rows already stored, so the decoder can go on from the current row.
    for (std::size_t i = 0; i < count; ++i)
        view.quanta[i] = std::uint16_t(view.bytes[i] * 257u);
    std::vector<std::uint8_t>().swap(view.bytes);
    // Replacing the reservation gives the bytes' share back, after the bytes themselves are freed.
    view.memory = std::move(memory);
    return true;
}
} // namespace

HeldViews::HeldViews(QList<QString> files, int quarterTurns, int threads, ColourProfile space)
    : m_files(std::move(files))
    , m_space(std::move(space))
    , m_slots(std::size_t(m_files.size())) {
    m_pool.setMaxThreadCount(std::max(1, threads));
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        // The tasks keep pointers into m_slots, so the vector must not be resized after this.
        Slot* slot = &m_slots[i];
        const QString path = m_files[qsizetype(i)];
        m_pool.start([this, slot, path, quarterTurns] {
            // Decoded into a local view outside the lock, so that tasks hold each other up only
            // for the move.
            View view;
            read(path, quarterTurns, m_space, view);
            {
                std::lock_guard lock(m_mutex);
                slot->view = std::move(view);
                slot->done = true;
            }
            m_done.notify_all();
        });
    }
}

HeldViews::~HeldViews() {
    // Views still to decode are not needed; views being freed are.
    if (!m_released)
        m_pool.clear();
    // Running tasks use the mutex, the condition and the slots, so they must end before the
    // members are destroyed.
    m_pool.waitForDone();
}

void HeldViews::release() {
    // A decoding task would still write into its slot, so decoding has to finish before the
    // freeing starts.
    m_pool.waitForDone();
    m_released = true;
    for (Slot& slot : m_slots) {
        View* view = &slot.view;
        m_pool.start([view] {
            std::vector<std::uint8_t>().swap(view->bytes);
            std::vector<std::uint16_t>().swap(view->quanta);
            view->memory.reset();
        });
    }
}

// The index must be below count(). The waiting time is added up without a lock, so one thread
// calls this; the others use decoded().
const HeldViews::View& HeldViews::view(std::uint16_t index) {
    const auto start = std::chrono::steady_clock::now();
    Slot& slot = m_slots[index];
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&slot] { return slot.done; });
    }
    m_waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return slot.view;
}

// Reads the slots without the lock, so it is meant for the time after decoding.
std::uint64_t HeldViews::heldBytes() const {
    std::uint64_t bytes = 0;
    for (const Slot& slot : m_slots)
        bytes += slot.view.bytes.size() + slot.view.quanta.size() * sizeof(std::uint16_t);
    return bytes;
}

// Reports through the view: pixels and size on success, otherwise error text or the outOfMemory
// flag.
void HeldViews::read(const QString& path, int quarterTurns, const ColourProfile& space, View& view) {
    auto opened = ViewDecoder::openSource(path, nullptr, &space);
    if (!opened) {
        view.error = opened.error();
        return;
    }
    ViewSource& source = **opened;
    const ViewSource::Info& info = source.info();
    // Rows arrive as the file stores them but land in an upright buffer; a quarter turn swaps
    // width and height.
    const UprightRaster raster(info.size, UprightRaster::turned(info.orientation, quarterTurns));
    const QSize upright = raster.uprightSize();
    const std::size_t count = std::size_t(upright.width()) * std::size_t(upright.height()) * 3;
    // What the decoder holds besides the rows, for the time of the read.
    const BudgetReservation working(info.workingBytes);
    // Only the byte form is reserved at first, one byte per sample; widen() asks for the larger
    // amount if a row needs it.
    view.memory = std::make_unique<BudgetReservation>(count);
    if (!working.isGranted() || !view.memory->isGranted()) {
        view.memory.reset();
        view.outOfMemory = true;
        return;
    }
    QString reason;
    bool decoded = false;
    try {
        view.bytes.resize(count);
        view.width = unsigned(upright.width());
        view.height = unsigned(upright.height());
        const std::ptrdiff_t stride = std::ptrdiff_t(view.width) * 3;
        const std::size_t rowCount = std::size_t(info.size.width()) * 3;
        std::vector<std::uint8_t> row(rowCount);
        bool refused = false;
        decoded = source.decode(
            [&](int y, const std::uint16_t* rgb) {
                // The handler cannot stop the decoder, so after a refusal the remaining rows are
                // dropped.
                if (refused)
                    return;
                // Once widened, isBytes() is false and later rows go straight to the quanta, even
                // those that would fit in bytes.
                if (view.isBytes() && narrow(rgb, rowCount, row.data())) {
                    raster.putRow<std::uint8_t, 3>(y, row.data(), view.bytes.data(), stride);
                    return;
                }
                if (view.isBytes() && !widen(view)) {
                    refused = true;
                    return;
                }
                raster.putRow<std::uint16_t, 3>(y, rgb, view.quanta.data(), stride);
            },
            reason);
        view.outOfMemory = refused;
    } catch (const std::bad_alloc&) {
        view.outOfMemory = true;
    }
    // The decoder may report success although rows were refused, so both results count.
    if (!decoded || view.outOfMemory) {
        view.bytes = {};
        view.quanta = {};
        view.memory.reset();
        view.width = view.height = 0;
        // Lack of memory is told by the flag alone, without error text.
        if (!view.outOfMemory)
            view.error = reason;
    }
}
