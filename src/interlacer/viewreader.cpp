/*
 * Keeps one slot per view and fills it either from a pool task or, when nothing was scheduled,
 * inside take() itself. The constructor queues the first views, and take() waits for its slot,
 * moves the view out and queues further ones. The scheduling marks belong to the taking thread
 * alone, while a worker hands over its view and done under m_mutex.
 */
#include "interlacer/viewreader.h"

#include <chrono>

ViewReader::ViewReader(const ImageProvider& provider, unsigned int ahead)
    : m_provider(provider)
    , m_ahead(ahead)
    , m_slots(provider.getNumberOfImages()) {
    m_pool.setMaxThreadCount(int(std::max(ahead, 1u)));
    scheduleUpTo(m_ahead);
}

ViewReader::~ViewReader() {
    // Running reads still write into m_slots and lock m_mutex, so they must end before those
    // members are destroyed; queued ones are simply dropped.
    m_pool.clear();
    m_pool.waitForDone();
}

void ViewReader::scheduleUpTo(unsigned int end) {
    end = std::min<unsigned int>(end, unsigned(m_slots.size()));
    for (unsigned int i = 0; i < end; ++i) {
        if (m_slots[i].scheduled)
            continue;
        m_slots[i].scheduled = true;
        // The pointer stays valid because m_slots keeps its size after construction.
        Slot* slot = &m_slots[i];
        const auto index = static_cast<std::uint16_t>(i);
        m_pool.start([this, slot, index] {
            // Decoding happens outside the lock, so workers run side by side and hold the mutex
            // just for the handover.
            std::unique_ptr<View> view = read(m_provider, index);
            {
                std::lock_guard lock(m_mutex);
                slot->view = std::move(view);
                slot->done = true;
            }
            m_done.notify_all();
        });
    }
}

void ViewReader::dropReadAhead(std::uint16_t after) {
    // Once queued tasks are gone and running ones have ended, the slots can be reset without the
    // lock. The reset matters: a slot still marked scheduled, its task dropped, would make take()
    // wait forever.
    m_pool.clear();
    m_pool.waitForDone();
    for (std::size_t i = std::size_t(after) + 1; i < m_slots.size(); ++i)
        m_slots[i] = Slot{};
}

std::unique_ptr<ViewReader::View> ViewReader::take(std::uint16_t index) {
    if (index >= m_slots.size())
        return std::make_unique<View>();
    const auto start = std::chrono::steady_clock::now();
    Slot& slot = m_slots[index];
    if (!slot.scheduled) {
        slot.view = read(m_provider, index);
        slot.done = slot.scheduled = true;
    } else {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&slot] { return slot.done; });
    }
    // The worker is finished with a done slot, so no lock is needed. The move leaves the slot
    // empty, so an index can be taken just once.
    std::unique_ptr<View> view = std::move(slot.view);
    if (view->outOfMemory && m_ahead > 0) {
        // The views read ahead hold the memory this one needs.
        dropReadAhead(index);
        m_ahead = 0;
        view = read(m_provider, index);
    }
    m_waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (m_ahead > 0)
        scheduleUpTo(unsigned(index) + 1 + m_ahead);
    return view;
}

std::unique_ptr<ViewReader::View> ViewReader::read(const ImageProvider& provider, std::uint16_t index) {
    auto view = std::make_unique<View>();
    // Views from files are decoded straight into the plain buffer, their
    // memory reserved before it is allocated.
    bool refused = false;
    const auto reserve = [&view, &refused](std::uint64_t bytes, std::uint64_t) {
        view->memory = std::make_unique<BudgetReservation>(bytes);
        refused = !view->memory->isGranted();
        return !refused;
    };
    if (auto decoded = provider.decodeView(index, reserve)) {
        // A refusal is told apart from other decoding errors because take() retries only when
        // outOfMemory is set.
        if (refused) {
            view->memory.reset();
            view->outOfMemory = true;
            view->error = decoded->error();
        } else if (!decoded->has_value()) {
            view->memory.reset();
            view->error = decoded->error();
        } else {
            view->width = unsigned((*decoded)->width);
            view->height = unsigned((*decoded)->height);
            view->rgb = std::move((*decoded)->rgb);
        }
        return view;
    }
    try {
        std::unique_ptr<Image> image = provider.getImage(index);
        view->width = image->getWidth();
        view->height = image->getHeight();
        if (view->width == 0 || view->height == 0) {
            view->error = image->errorString().isEmpty() ? tr("it holds no pixels") : image->errorString();
            return view;
        }
        // Widened before multiplying: 40000 x 40000 x 3 is 4.8 billion, more than 32 bits hold.
        const std::size_t quanta = std::size_t(view->width) * view->height * 3;
        view->memory = std::make_unique<BudgetReservation>(quanta * sizeof(std::uint16_t));
        if (!view->memory->isGranted()) {
            view->outOfMemory = true;
            view->memory.reset();
            return view;
        }
        view->rgb.resize(quanta);
        if (!image->readPixels(0, view->height, view->rgb.data()))
            view->error = tr("its pixels cannot be read");
    } catch (const std::bad_alloc&) {
        // A failed allocation is reported like a refused reservation, so take() can retry it after
        // dropping the views read ahead.
        view->rgb = {};
        view->memory.reset();
        view->outOfMemory = true;
    }
    return view;
}
