// Arbitrary bytes as a view file through the view decoder: the header, the
// whole picture for the print (in sRGB, and for a tagged or CMYK view also
// converted into a wide colour space) and a reduced one for the strip. Every input
// gives a picture of the size the header told, or a reason; none may crash,
// leak or take more than the small budget the fuzzer grants.
//
// Input: the file's bytes, written to a file in the scratch folder.

#include "fuzzscratch.h"
#include "viewdecoder/atomicmemorycounter.h"
#include "viewdecoder/colour/colourprofile.h"
#include "viewdecoder/memorybudget.h"
#include "viewdecoder/viewdecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Pictures larger than this are refused before decoding, as the budget would refuse them.
constexpr std::uint64_t FuzzBudget = 64 << 20;
// The process's budget for the reads that draw on it (the strip's), the same
// on every machine: the default one follows the machine's memory and what
// the process held when first asked, and the target compares against it.
constexpr std::uint64_t ProcessBudget = std::uint64_t(4) << 30;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "viewdecoder_fuzzer: %s\n", what);
    std::abort();
}

// A matrix space wider than sRGB (ProPhoto's primaries), made once.
const ColourProfile& wideSpace() {
    static const ColourProfile space = [] {
        auto made = ColourProfile::made(
            {{0.3457, 0.3585}, {0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}, 1.8, "ProPhoto RGB"});
        if (made.isNull())
            fault("the wide space cannot be made");
        return made;
    }();
    return space;
}

// One file at a fixed path, rewritten for each input: a descriptor's number
// in the path would change with what the process inherited.
QString viewFile(const std::uint8_t* data, std::size_t size) {
    static const QString path = FuzzScratch::path() + "/view";
    static const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        fault("cannot write the input");
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryBudget::setCounter(std::make_shared<AtomicMemoryCounter>(ProcessBudget));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = viewFile(data, size);
    const auto header = ViewDecoder::inspect(path);
    if (!header) {
        if (header.error().isEmpty())
            fault("a refusal without a reason");
        return 0;
    }
    if (header->size.isEmpty())
        fault("a header without pixels");
    const auto reserve = [](std::uint64_t bytes, std::uint64_t) { return bytes <= FuzzBudget; };
    const auto picture = ViewDecoder::readRgb16(path, reserve);
    if (picture) {
        if (picture->width != header->size.width() || picture->height != header->size.height())
            fault("the picture's size differs from the header's");
        if (picture->rgb.size() != std::size_t(picture->width) * std::size_t(picture->height) * 3)
            fault("the buffer does not hold the picture");
    } else if (picture.error().isEmpty()) {
        fault("a failed read without a reason");
    }
    // Tagged and CMYK views again, converted: an untagged RGB one would only
    // repeat the same matrix conversion at the cost of a second decode.
    if (!header->profile.isNull() || header->colours == ViewSource::Colours::Cmyk) {
        const auto converted = ViewDecoder::readRgb16(path, reserve, 0, wideSpace());
        if (converted &&
            (converted->width != header->size.width() || converted->height != header->size.height()))
            fault("the converted picture's size differs from the header's");
        if (!converted && converted.error().isEmpty())
            fault("a failed conversion without a reason");
    }
    // The strip's reduced read, when the whole picture would fit the budget.
    if (std::uint64_t(header->size.width()) * std::uint64_t(header->size.height()) * 8 <= FuzzBudget) {
        const auto thumbnail = ViewDecoder::readImage(path, QSize(16, 16));
        if (thumbnail && thumbnail->size() != QSize(16, 16))
            fault("the reduced picture has another size");
    }
    return 0;
}
