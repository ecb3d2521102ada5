#pragma once

#include "interlacer/imagelibrary.h"
#include "viewdecoder/budgetreservation.h"
#include "viewdecoder/colour/colourprofile.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Decodes every view file of a print side by side on a pool of its own and
// holds them all in plain memory, so that the print can be interlaced row by
// row. A view whose quanta are all whole multiples of 257 (any 8-bit file) is
// held as bytes, the quantum being the byte times 257; others as 16-bit
// quanta. Every view is read into the print's colour space. Each view's
// memory, and what its decoding holds, is taken from the image library's
// budget as held. Decoding starts at construction; view() waits for one
// view. Once decoded a view is only read, by any thread.
class HeldViews {
    Q_DECLARE_TR_FUNCTIONS(HeldViews)
public:
    struct View {
        unsigned int width = 0;
        unsigned int height = 0;
        std::vector<std::uint8_t> bytes;   // width x height x 3 when held as bytes
        std::vector<std::uint16_t> quanta; // width x height x 3 otherwise
        std::unique_ptr<BudgetReservation> memory;
        QString error; // why the view could not be read; empty when it was
        bool outOfMemory = false;

        bool isBytes() const { return quanta.empty(); }
    };

    // quarterTurns: clockwise, after each view is made upright. space: the
    // colours the views are read into; null is sRGB.
    HeldViews(QList<QString> files, int quarterTurns, int threads, ColourProfile space = {});
    ~HeldViews();
    HeldViews(const HeldViews&) = delete;
    HeldViews& operator=(const HeldViews&) = delete;

    std::uint16_t count() const { return std::uint16_t(m_slots.size()); }
    const View& view(std::uint16_t index);
    // A view that view() has returned, without waiting: for the threads
    // that read the views once they are all decoded.
    const View& decoded(std::uint16_t index) const { return m_slots[index].view; }
    // Seconds view() waited for views to be decoded.
    double waitSeconds() const { return m_waitSeconds; }
    // Bytes of pixels the decoded views hold.
    std::uint64_t heldBytes() const;
    // Frees every view's pixels side by side on the pool, without waiting:
    // once nothing reads them any more.
    void release();

private:
    struct Slot {
        bool done = false;
        View view;
    };

    static void read(const QString& path, int quarterTurns, const ColourProfile& space, View& view);

    QList<QString> m_files;
    ColourProfile m_space;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_done;
    QThreadPool m_pool;
    double m_waitSeconds = 0.0;
    bool m_released = false;
};
