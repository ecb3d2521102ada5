#pragma once

#include "viewdecoder/memorycounter.h"

#include <cstdint>

// The image library's memory resource as the process's counter: the
// library's own pixel caches (canvases, text, drawing) draw on it by
// themselves, and every reservation of the print and the window with them,
// so that all of them add up against the one limit. Needs the library set
// up (ImageLibrary::initialize).
class ImageLibraryMemoryCounter final : public MemoryCounter {
public:
    bool acquire(std::uint64_t bytes) override;
    void release(std::uint64_t bytes) override;
    std::uint64_t held() const override;
    std::uint64_t limit() const override;
    void setLimit(std::uint64_t bytes) override;
};
