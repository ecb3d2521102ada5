/*
 * Forwards the counter's calls to the library's memory resource, turning the library's answers
 * into plain bools and unsigned byte counts.
 */
#include "interlacer/imagelibrarymemorycounter.h"

#include <Magick++.h>

#include <algorithm>
#include <limits>

bool ImageLibraryMemoryCounter::acquire(std::uint64_t bytes) {
    return MagickLib::AcquireMagickResource(MagickLib::MemoryResource, bytes) == MagickPass;
}

void ImageLibraryMemoryCounter::release(std::uint64_t bytes) {
    MagickLib::LiberateMagickResource(MagickLib::MemoryResource, bytes);
}

std::uint64_t ImageLibraryMemoryCounter::held() const {
    // A negative reading counts as 0: cast directly, -1 would become the largest unsigned value.
    return std::uint64_t(
        std::max<MagickLib::magick_int64_t>(MagickLib::GetMagickResource(MagickLib::MemoryResource), 0));
}

std::uint64_t ImageLibraryMemoryCounter::limit() const {
    return std::uint64_t(
        std::max<MagickLib::magick_int64_t>(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource), 0));
}

void ImageLibraryMemoryCounter::setLimit(std::uint64_t bytes) {
    // The limit is passed as a signed number, so anything above its maximum is cut to that
    // maximum; 2^63 cast directly would come out negative.
    const auto largest = std::uint64_t(std::numeric_limits<MagickLib::magick_int64_t>::max());
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource,
                                      MagickLib::magick_int64_t(std::min(bytes, largest)));
}
