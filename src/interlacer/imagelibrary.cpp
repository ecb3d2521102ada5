#include "interlacer/imagelibrary.h"

#include "interlacer/imagelibrarymemorycounter.h"
#include "interlacer/imageprogress.h"

#include "viewdecoder/memorybudget.h"

#include <QDir>
#include <QStorageInfo>

#include <Magick++.h>
#include <tiffio.h>

#include <cstdarg>
#include <memory>
#include <mutex>

namespace {
void dropTiffWarning(const char*, const char*, va_list) {}

// Largest side the library accepts: above the largest print the validators
// allow (144000 pixels), with room for rotated views.
constexpr std::int64_t MaximumSide = 300000;

void setLimits(const QString& folder) {
    using namespace MagickLib;
    // Pixel caches beyond the process's memory budget go to disk instead of
    // pushing the machine into swap; the disk cache may use what the
    // temporary folder has free, so an impossible canvas fails quickly with a
    // resource-limit error instead of filling the disk.
    const auto memory = std::int64_t(MemoryBudget::bytes());
    SetMagickResourceLimit(MemoryResource, memory);
    SetMagickResourceLimit(MapResource, memory);
    const std::int64_t freeDisk = QStorageInfo(folder).bytesAvailable();
    if (freeDisk > 0)
        SetMagickResourceLimit(DiskResource, freeDisk / 10 * 9);
    SetMagickResourceLimit(WidthResource, MaximumSide);
    SetMagickResourceLimit(HeightResource, MaximumSide);
}
} // namespace

void ImageLibrary::initialize(const QString& temporaryFolder) {
    static std::once_flag once;
    std::call_once(once, [&temporaryFolder] {
        const QString folder = temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder;
        // The library reads its cache folder from the environment.
        qputenv("MAGICK_TMPDIR", QDir::toNativeSeparators(folder).toLocal8Bit());
        // The library's own signal handlers would end the process on SIGTERM
        // and the like before the program could clean up.
        MagickLib::ExceptionInfo exception;
        MagickLib::GetExceptionInfo(&exception);
        MagickLib::InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        MagickLib::DestroyExceptionInfo(&exception);
        // The library installs its own TIFF handlers while it initialises;
        // ours replaces the warning handler afterwards.
        TIFFSetWarningHandler(&dropTiffWarning);
        setLimits(folder);
        // The library's own pixels and every reservation add up from here on.
        MemoryBudget::setCounter(std::make_shared<ImageLibraryMemoryCounter>());
        ImageProgress::installMonitor();
    });
}
