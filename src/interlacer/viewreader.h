#pragma once

#include "interlacer/imageprovider.h"

#include "viewdecoder/budgetreservation.h"

#include <QCoreApplication>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Decodes the views of a provider ahead of their use, several side by side
// on a pool of its own, each into the plain 16-bit buffer the interlacer
// reads, its memory taken from the process's budget. The views are
// taken in order by one thread. When the budget cannot hold the views read
// ahead, the reader drops them and goes on one view at a time, so a job
// fails for memory only when a single view does not fit, as when reading
// one by one.
class ViewReader {
    Q_DECLARE_TR_FUNCTIONS(ViewReader)
public:
    struct View {
        std::vector<std::uint16_t> rgb; // width x height interleaved RGB quanta
        unsigned int width = 0;
        unsigned int height = 0;
        std::unique_ptr<BudgetReservation> memory;
        QString error; // why the view could not be read; empty when it was
        bool outOfMemory = false;
    };

    // ahead: views decoded at once; 0 reads each view only when it is taken.
    ViewReader(const ImageProvider& provider, unsigned int ahead);
    ~ViewReader();
    ViewReader(const ViewReader&) = delete;
    ViewReader& operator=(const ViewReader&) = delete;

    // View index, decoded; indexes are taken in increasing order.
    std::unique_ptr<View> take(std::uint16_t index);
    // Seconds the taker waited for views to be decoded.
    double waitSeconds() const { return m_waitSeconds; }

private:
    struct Slot {
        bool scheduled = false;
        bool done = false;
        std::unique_ptr<View> view;
    };

    void scheduleUpTo(unsigned int end);
    void dropReadAhead(std::uint16_t after);
    static std::unique_ptr<View> read(const ImageProvider& provider, std::uint16_t index);

    const ImageProvider& m_provider;
    unsigned int m_ahead;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_done;
    QThreadPool m_pool;
    double m_waitSeconds = 0.0;
};
