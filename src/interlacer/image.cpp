/*
 * Wraps a Magick++ image for building, reading and saving prints, and moves pixels as rows of
 * three 16-bit quanta. Painting methods funnel into writePixels(), which clips and works in blocks
 * of rows. Reading goes through readPixels(), which also serves computed images, or through
 * readRows(), which several threads may use on one image. Library exceptions are mostly caught
 * here and turned into log lines, a false result or m_errorString. save() joins the parts:
 * PngWriter pulls rows from the image, stretched vertically when another height is asked for.
 */
#include "interlacer/image.h"

#include "interlacer/imagelibrary.h"
#include "interlacer/imageprogress.h"
#include "interlacer/rowstretch.h"

#include "common/statusbuilder.h"
#include "viewdecoder/budgetreservation.h"
#include "viewdecoder/viewdecoder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <Magick++.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {
// Rows moved per library call: bounds the library's temporary pixel area.
constexpr unsigned int RowsPerBlock = 256;

void logCritical(const QString& line) { qCritical().noquote() << line; }

QString sizeText(unsigned int width, unsigned int height) {
    return QString("%1 x %2").arg(width).arg(height);
}

// Opening and closing the library's cache views touches the image's shared
// record; reading through an open view is safe on several threads.
std::mutex& viewMutex() {
    // Shared by all images of the process; a local static is built at first use, also when threads
    // race for it.
    static std::mutex mutex;
    return mutex;
}

PngWriter::Filter filterOfQuality(unsigned int quality) {
    // The units digit of the quality picks the PNG filter: 92 gives filter 2, while 75 gives the
    // adaptive one, as 5 to 9 do.
    const unsigned int units = quality % 10;
    return units <= 4 ? PngWriter::Filter(units) : PngWriter::Filter::Adaptive;
}

void reportScaling(StatusController& controller, int value) {
    controller.setStatus(StatusBuilder::builder()
                             ->setMessage(Image::tr("Scaling image"))
                             ->setValue(static_cast<std::uint8_t>(value))
                             ->setIndeterminate(false)
                             ->setInterruptible(true)
                             ->setState(Status::Running)
                             ->build());
}
} // namespace

namespace {
// The library must be set up before its first image exists.
std::unique_ptr<Magick::Image> newLibraryImage() {
    ImageLibrary::initialize();
    return std::make_unique<Magick::Image>();
}
} // namespace

Image::Image()
    : m_image(newLibraryImage()) {}

Image::Image(unsigned int width, unsigned int height, double xResolution, double yResolution) {
    create(width, height, xResolution, yResolution);
}

Image::Image(unsigned int width, unsigned int height) { create(width, height, 72.0, 72.0); }

// Without pixels hasPixels() stays false, which readPixels() takes as the sign to ask getColor()
// instead.
Image::Image(WithoutPixels) { create(0, 0, 72.0, 72.0); }

Image::Image(Image&& other) noexcept = default;
Image& Image::operator=(Image&& other) noexcept = default;
Image::~Image() = default;

// Replaces whatever the image held. There is no return value: failure shows as an empty image with
// m_errorString set, so a caller that needs the pixels must compare the size, as load() does.
void Image::create(unsigned int width, unsigned int height, double xResolution, double yResolution) {
    m_image = newLibraryImage();
    // A zero side leaves an empty image, which is not an error.
    if (width > 0 && height > 0) {
        try {
            *m_image = Magick::Image(Magick::Geometry(width, height), Magick::Color("black"));
        } catch (const std::exception& e) {
            *m_image = Magick::Image();
            fail(
                tr("Not enough memory for an image of %1 pixels: %2").arg(sizeText(width, height), e.what()));
            logCritical(m_errorString);
            return;
        }
    }
    // A font or quality the library rejects is only logged, since the pixels are usable without
    // it. An empty image also gets its font and quality, while setResolution() passes it over.
    try {
        setResolution(xResolution, yResolution);
        m_image->font(defaultFont().toStdString());
        m_image->quality(DefaultQuality);
    } catch (const std::exception& e) {
        logCritical(QString("Error preparing image: %1").arg(e.what()));
    }
}

// Only stores the text; callers that want it in the log write it there themselves.
void Image::fail(const QString& reason) { m_errorString = reason; }

// The pointer is tested first because moving from an image leaves it null.
bool Image::hasPixels() const { return m_image && m_image->isValid() && m_image->columns() > 0; }

unsigned int Image::getWidth() const { return hasPixels() ? m_image->columns() : 0; }

unsigned int Image::getHeight() const { return hasPixels() ? m_image->rows() : 0; }

// A position outside the image and a library failure both give black, so black alone does not
// prove a pixel was read. One library call per pixel makes this slow for areas; readPixels() suits
// those.
Color Image::getColor(unsigned int x, unsigned int y) const {
    std::uint16_t rgb[3] = {0, 0, 0};
    if (x < getWidth() && y < getHeight()) {
        try {
            const MagickLib::PixelPacket* pixel = m_image->getConstPixels(int(x), int(y), 1, 1);
            if (pixel) {
                rgb[0] = pixel->red;
                rgb[1] = pixel->green;
                rgb[2] = pixel->blue;
            }
        } catch (const std::exception&) {
        }
    }
    return {Color::fromQuantum(rgb[0]), Color::fromQuantum(rgb[1]), Color::fromQuantum(rgb[2])};
}

void Image::setColor(unsigned int x, unsigned int y, const Color& color) {
    const std::uint16_t rgb[3] = {Color::toQuantum(color.r), Color::toQuantum(color.g),
                                  Color::toQuantum(color.b)};
    // A position outside the image is ignored by writePixels(), and with a single row the stride
    // plays no part.
    writePixels(Window<unsigned int>(x, y, 1, 1), rgb, 0);
}

// Fills rgb with rows * width * 3 quanta, packed without gaps. Unlike writePixels() it does not
// clip: a range that leaves the image is refused as a whole.
bool Image::readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    const unsigned int width = getWidth();
    if (rows == 0)
        return true;
    // Written as a subtraction so that a large y + rows cannot overflow; the test of y before it
    // keeps the difference from wrapping.
    if (width == 0 || y >= getHeight() || rows > getHeight() - y)
        return false;
    if (!hasPixels()) {
        // A computed image: its pixels come from getColor.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned int x = 0; x < width; ++x, rgb += 3) {
                const Color color = getColor(x, y + r);
                rgb[0] = Color::toQuantum(color.r);
                rgb[1] = Color::toQuantum(color.g);
                rgb[2] = Color::toQuantum(color.b);
            }
        }
        return true;
    }
    try {
        // const_cast: the library's export is logically const but not declared so.
        auto& image = const_cast<Magick::Image&>(*m_image);
        for (unsigned int done = 0; done < rows; done += RowsPerBlock) {
            // 300 rows are moved as one block of 256 and one of 44.
            const unsigned int block = std::min(RowsPerBlock, rows - done);
            image.write(0, int(y + done), width, block, "RGB", Magick::ShortPixel,
                        rgb + std::size_t(done) * width * 3);
        }
        return true;
    } catch (const std::exception& e) {
        logCritical(QString("Error reading image pixels: %1").arg(e.what()));
        return false;
    }
}

// Copies rgb into the window and clips at the right and bottom edges. The stride is the distance
// between source rows in quanta, not bytes, and 0 repeats one row. A false result may leave
// earlier blocks already written.
bool Image::writePixels(const Window<unsigned int>& window, const std::uint16_t* rgb, std::size_t rowStride) {
    const unsigned int width = getWidth(), height = getHeight();
    // A window that starts outside the image succeeds only if it is empty, so misplaced pixels are
    // reported to the caller.
    if (window.getX() >= width || window.getY() >= height)
        return window.getWidth() == 0 || window.getHeight() == 0;
    // In an image 100 wide, a window at x = 90 with width 20 keeps 10 columns. The source still
    // advances by the full stride, so the cut columns are skipped.
    const unsigned int columns = std::min(window.getWidth(), width - window.getX());
    const unsigned int rows = std::min(window.getHeight(), height - window.getY());
    try {
        for (unsigned int done = 0; done < rows; done += RowsPerBlock) {
            const unsigned int block = std::min(RowsPerBlock, rows - done);
            // The library hands out an area to be filled without reading the old pixels into it,
            // which is why the loop sets opacity as well as the colours.
            MagickLib::PixelPacket* pixels =
                m_image->setPixels(int(window.getX()), int(window.getY() + done), columns, block);
            if (!pixels)
                return false;
            for (unsigned int r = 0; r < block; ++r) {
                const std::uint16_t* source = rgb + (done + r) * rowStride;
                MagickLib::PixelPacket* target = pixels + std::size_t(r) * columns;
                for (unsigned int c = 0; c < columns; ++c, source += 3, ++target) {
                    target->red = source[0];
                    target->green = source[1];
                    target->blue = source[2];
                    target->opacity = OpaqueOpacity;
                }
            }
            // Stores the filled area in the image; it must come before the next setPixels(), which
            // may reuse the area.
            m_image->syncPixels();
        }
        return true;
    } catch (const std::exception& e) {
        logCritical(QString("Error writing image pixels: %1").arg(e.what()));
        return false;
    }
}

void Image::setColor(const Color& color) {
    setColor(Window<unsigned int>(0, 0, getWidth(), getHeight()), color);
}

void Image::setColor(const Window<unsigned int>& window, const Color& color) {
    // Limits the row buffer to the image's width even for a huge window; writePixels() then clips
    // for the window's position.
    const unsigned int columns = std::min(window.getWidth(), getWidth());
    std::vector<std::uint16_t> row(std::size_t(columns) * 3);
    for (std::size_t i = 0; i < row.size(); i += 3) {
        row[i] = Color::toQuantum(color.r);
        row[i + 1] = Color::toQuantum(color.g);
        row[i + 2] = Color::toQuantum(color.b);
    }
    // Stride 0: every row of the window takes the same row of colour.
    writePixels(Window<unsigned int>(window.getX(), window.getY(), columns, window.getHeight()), row.data(),
                0);
}

// Positive degrees turn clockwise, and a quarter turn swaps width and height. Failure shows only
// in m_errorString, which is not cleared here beforehand.
void Image::rotate(double degrees) {
    if (!hasPixels())
        return;
    try {
        m_image->rotate(degrees);
    } catch (const std::exception& e) {
        fail(QString("Error rotating image: %1").arg(e.what()));
        logCritical(m_errorString);
    }
}

// Copies the source over this image with its top left corner at x, y; what sticks out on the right
// or below is cut off. Reading through readPixels() lets computed images serve as sources too.
void Image::composite(const Image& source, unsigned int x, unsigned int y) {
    const unsigned int width = source.getWidth(), height = source.getHeight();
    if (width == 0 || height == 0 || x >= getWidth() || y >= getHeight())
        return;
    const unsigned int rows = std::min(height, getHeight() - y);
    try {
        // One block is enough memory for any height: a source 1000 wide needs at most 256 * 3000
        // quanta.
        std::vector<std::uint16_t> block(std::size_t(width) * 3 * std::min(RowsPerBlock, rows));
        for (unsigned int done = 0; done < rows; done += RowsPerBlock) {
            const unsigned int count = std::min(RowsPerBlock, rows - done);
            if (!source.readPixels(done, count, block.data()))
                return;
            // The stride is the source's full width, even where the target takes fewer columns.
            writePixels(Window<unsigned int>(x, y + done, width, count), block.data(),
                        std::size_t(width) * 3);
        }
    } catch (const std::bad_alloc&) {
        fail(tr("Not enough memory to compose an image of %1 pixels").arg(sizeText(width, height)));
        logCritical(m_errorString);
    }
}

// Resamples in place to exactly the given size. The outcome is read from m_interrupted and
// m_errorString, both reset at the start.
void Image::scale(unsigned int width, unsigned int height, std::shared_ptr<StatusController> controller) {
    m_interrupted = false;
    m_errorString.clear();
    if (!hasPixels())
        return;
    bool succeeded = false;
    {
        // Lives just for the library call. An interruption comes out of scale() as an exception
        // like any failure, so this object is asked which of the two it was.
        ImageProgress progress(controller, tr("Scaling image"));
        try {
            Magick::Geometry geometry(width, height);
            // Tells the library to ignore the proportions; otherwise it would fit the image inside
            // the box.
            geometry.aspect(true);
            m_image->scale(geometry);
            succeeded = true;
        } catch (const std::exception& e) {
            m_interrupted = progress.wasInterrupted();
            if (!m_interrupted) {
                fail(tr("Could not scale the image to %1 pixels: %2").arg(sizeText(width, height), e.what()));
                logCritical("Error scaling image");
                logCritical(e.what());
            }
        }
    }
    if (controller && succeeded) {
        controller->setStatus(StatusBuilder::builder()
                                  ->setMessage(tr("Scaling image"))
                                  ->setValue(100)
                                  ->setIndeterminate(false)
                                  ->setInterruptible(true)
                                  ->setState(Status::Running)
                                  ->build());
    }
}

// Paints only the source's first row, repeated downwards, so it suits sources whose rows are all
// alike. This needs one row of memory where scaling first would need the whole area. On an
// interruption it returns false without an error text, and the rows painted so far remain.
bool Image::compositeStretched(const Image& source, unsigned int x, unsigned int y, unsigned int rows,
                               std::shared_ptr<StatusController> controller) {
    m_interrupted = false;
    m_errorString.clear();
    const unsigned int width = source.getWidth();
    // Nothing to paint counts as success.
    if (width == 0 || source.getHeight() == 0 || x >= getWidth() || y >= getHeight())
        return true;
    std::vector<std::uint16_t> row;
    try {
        row.resize(std::size_t(width) * 3);
    } catch (const std::bad_alloc&) {
        fail(tr("Not enough memory to compose an image of %1 pixels").arg(sizeText(width, rows)));
        logCritical(m_errorString);
        return false;
    }
    if (!source.readPixels(0, 1, row.data()))
        return false;
    const unsigned int total = std::min(rows, getHeight() - y);
    const auto report = [&controller](unsigned int percentage) {
        controller->setStatus(StatusBuilder::builder()
                                  ->setMessage(tr("Scaling image"))
                                  ->setValue(static_cast<std::uint8_t>(percentage))
                                  ->setIndeterminate(false)
                                  ->setInterruptible(true)
                                  ->setState(Status::Running)
                                  ->build());
    };
    for (unsigned int done = 0; done < total; done += RowsPerBlock) {
        if (controller) {
            // Multiplied in 64 bits, as done * 100 passes 32 bits beyond some 42.9 million rows.
            // For 1000 rows the reports are 0, 25, 51 and 76, then 100 after the loop.
            report(unsigned(std::uint64_t(done) * 100 / total));
            // Asked once per block, so at most 256 more rows are painted after the user stops.
            if (controller->isInterrupted()) {
                m_interrupted = true;
                return false;
            }
        }
        // Stride 0: every row of the block takes the same row.
        const unsigned int block = std::min(RowsPerBlock, total - done);
        if (!writePixels(Window<unsigned int>(x, y + done, width, block), row.data(), 0))
            return false;
    }
    if (controller)
        report(100);
    return true;
}

// Centres the text in the box of the given size at x, y, using the current font and size. A
// failure is logged and leaves the caller without a sign.
void Image::annotate(const QString& text, unsigned int x, unsigned int y, unsigned int width,
                     unsigned int height) {
    if (!hasPixels())
        return;
    try {
        m_image->annotate(text.toStdString(), Magick::Geometry(width, height, int(x), int(y)),
                          Magick::CenterGravity);
    } catch (const std::exception& e) {
        logCritical("Error annotating image");
        logCritical(e.what());
    }
}

void Image::annotateAt(const QString& text, int x, int y, unsigned int width, unsigned int height) {
    if (!hasPixels())
        return;
    try {
        // The geometry takes offsets as magnitudes with separate sign flags: x = -5 is passed as 5
        // and true. This lets the box begin left of or above the image.
        const Magick::Geometry box(width, height, unsigned(std::abs(x)), unsigned(std::abs(y)), x < 0, y < 0);
        m_image->annotate(text.toStdString(), box, Magick::CenterGravity);
    } catch (const std::exception& e) {
        logCritical("Error annotating image");
        logCritical(e.what());
    }
}

// Measured in the current font and size, so set those first. A negative result means failure and
// must be tested before it is used in a layout.
double Image::textWidth(const QString& text) const {
    try {
        Magick::TypeMetric metric;
        // The cast is needed because the library does not declare its measuring call const.
        const_cast<Magick::Image&>(*m_image).fontTypeMetrics(text.toStdString(), &metric);
        return metric.textWidth();
    } catch (const std::exception& e) {
        logCritical(QString("Error measuring text: %1").arg(e.what()));
        return -1.0;
    }
}

void Image::setFont(const QString& font) { m_image->font(font.toStdString()); }

void Image::setFontSize(unsigned int points) { m_image->fontPointsize(points); }

// Sets the library's depth only; save() writes one byte per sample whatever is set here.
void Image::setDepth(unsigned char bits) {
    if (hasPixels())
        m_image->depth(bits);
}

// Read back by save() as two digits: 23 means compression level 2 and filter 3.
void Image::setCompression(unsigned char quality) { m_image->quality(quality); }

void Image::setResolution(double x, double y) {
    if (!hasPixels())
        return;
    // Through the library's image record: the geometry form would round to whole pixels per inch.
    m_image->resolutionUnits(Magick::PixelsPerInchResolution);
    // Library images share their record until one is changed. This call gives the image a record
    // of its own, so the direct writes below cannot alter a copy.
    m_image->modifyImage();
    m_image->image()->x_resolution = x;
    m_image->image()->y_resolution = y;
}

double Image::getXResolution() const { return hasPixels() ? m_image->constImage()->x_resolution : 0.0; }

double Image::getYResolution() const { return hasPixels() ? m_image->constImage()->y_resolution : 0.0; }

// Decodes the file first and creates the library image afterwards, so a file that cannot be
// decoded leaves the present pixels untouched. The resolution becomes 72 whatever the file says.
bool Image::load(const QString& path, const ColourProfile& into) {
    m_errorString.clear();
    std::unique_ptr<BudgetReservation> reservation;
    // The decoder calls this with the bytes it needs. The reservation is held outside the lambda
    // so that it outlasts the call and covers the decoding.
    const auto reserve = [&reservation](std::uint64_t bytes, std::uint64_t) {
        reservation = std::make_unique<BudgetReservation>(bytes);
        return reservation->isGranted();
    };
    auto picture = ViewDecoder::readRgb16(path, reserve, 0, into);
    // The library's own pixels draw on the process's counter by themselves.
    reservation.reset();
    if (!picture) {
        fail(picture.error());
        logCritical(ViewDecoder::message(path, m_errorString));
        return false;
    }
    const auto width = unsigned(picture->width), height = unsigned(picture->height);
    create(width, height, 72.0, 72.0);
    // create() reports failure only through the size.
    if (getWidth() != width || getHeight() != height) {
        // Keeps the more precise text that create() may have set.
        if (m_errorString.isEmpty())
            fail(tr("Not enough memory for an image of %1 pixels").arg(sizeText(width, height)));
        return false;
    }
    if (!writePixels(Window<unsigned int>(0, 0, width, height), picture->rgb.data(),
                     std::size_t(width) * 3)) {
        fail(tr("Not enough memory for an image of %1 pixels").arg(sizeText(width, height)));
        return false;
    }
    return true;
}

// Opens a cache view of its own for each call, so threads do not disturb each other's pixel areas.
// The caller must keep the rows inside the image, as no range is checked here.
bool Image::readRows(unsigned int y, unsigned int rows, std::uint16_t* rgb) const {
    MagickLib::ViewInfo* view = nullptr;
    {
        // Held just for the opening, so that the reading itself runs in parallel.
        std::lock_guard lock(viewMutex());
        view = MagickLib::OpenCacheView(const_cast<MagickLib::Image*>(m_image->constImage()));
    }
    if (!view)
        return false;
    MagickLib::ExceptionInfo exception;
    MagickLib::GetExceptionInfo(&exception);
    const unsigned int width = getWidth();
    // The pointer belongs to the view and ends with it, so the pixels are copied out before the
    // view is closed.
    const MagickLib::PixelPacket* pixels =
        MagickLib::AcquireCacheViewPixels(view, 0, long(y), width, rows, &exception);
    if (pixels) {
        const std::size_t count = std::size_t(width) * rows;
        for (std::size_t i = 0; i < count; ++i, rgb += 3) {
            rgb[0] = pixels[i].red;
            rgb[1] = pixels[i].green;
            rgb[2] = pixels[i].blue;
        }
    }
    MagickLib::DestroyExceptionInfo(&exception);
    // Held to the end of the function, which covers the closing.
    std::lock_guard lock(viewMutex());
    MagickLib::CloseCacheView(view);
    return pixels != nullptr;
}

bool Image::save(const QString& path, std::shared_ptr<StatusController> controller) {
    return save(path, std::move(controller), SaveOptions{});
}

// Writes an 8-bit PNG without building a second image: the writer asks for blocks of rows and the
// source lambda below delivers them. False means failure or interruption, told apart by
// m_interrupted.
bool Image::save(const QString& path, std::shared_ptr<StatusController> controller,
                 const SaveOptions& options) {
    m_interrupted = false;
    m_errorString.clear();
    m_saveTimings = {};
    if (getWidth() == 0 || getHeight() == 0) {
        fail(tr("There is no image to save"));
        return false;
    }
    const unsigned int width = getWidth(), rows = getHeight();
    // A height of 0 keeps the image's own; any other stretches or shrinks the rows while they are
    // written.
    const unsigned int height = options.height > 0 ? options.height : rows;
    const unsigned int quality = unsigned(m_image->quality());
    PngWriter writer(width, height);
    writer.setResolution(getXResolution(), getYResolution());
    // The tens digit is the zlib level: quality 12 gives level 1, with filter 2 from the units.
    writer.setCompressionLevel(int(quality / 10));
    writer.setFilter(filterOfQuality(quality));
    writer.setMaxThreadCount(options.threads);
    writer.setRowsRead(options.rowsRead);
    // An ICC profile is passed on only for colours other than sRGB.
    if (!options.profile.isSrgb())
        writer.setIccProfile(options.profile.icc(), options.profile.description());

    std::optional<RowStretch> stretch;
    if (height != rows) {
        stretch.emplace(rows, height);
        if (controller)
            reportScaling(*controller, 0);
    }
    const std::size_t quanta = std::size_t(width) * 3;
    const auto toBytes = [](const std::uint16_t* from, std::size_t count, std::uint8_t* to) {
        for (std::size_t i = 0; i < count; ++i)
            to[i] = Color::toByte(from[i]);
    };
    // Keeps its buffer local and only reads what it captures, so calls on several threads do not
    // interfere.
    const PngWriter::RowSource source = [&](unsigned int first, unsigned int count, std::uint8_t* rgb) {
        std::vector<std::uint16_t> buffer;
        if (!stretch) {
            buffer.resize(quanta * count);
            if (!readRows(first, count, buffer.data()))
                return false;
            toBytes(buffer.data(), buffer.size(), rgb);
            return true;
        }
        // The first and last output rows of the block bound the source rows it needs, so one read
        // serves the whole block.
        const unsigned int top = stretch->firstSourceRow(first);
        const unsigned int bottom = stretch->lastSourceRow(first + count - 1);
        // If source rows 10 to 14 are needed, bottom - top is 4: five rows are read and a sixth,
        // at index 5, takes the stretched result.
        buffer.resize(quanta * (std::size_t(bottom - top) + 2));
        std::uint16_t* target = buffer.data() + quanta * (std::size_t(bottom - top) + 1);
        if (!readRows(top, bottom - top + 1, buffer.data()))
            return false;
        for (unsigned int r = 0; r < count; ++r) {
            const unsigned int y = first + r;
            // A row stretched from the same single row as the one before is that row again.
            if (r > 0 && stretch->isCopy(y) && stretch->isCopy(y - 1) &&
                stretch->firstSourceRow(y) == stretch->firstSourceRow(y - 1)) {
                // Copies finished bytes, one per sample. The test for r > 0 matters because the
                // row before the block's first is not in this buffer.
                std::memcpy(rgb + quanta * r, rgb + quanta * (r - 1), quanta);
                continue;
            }
            // The top row is passed along because the buffer starts there and not at row 0.
            stretch->apply(y, buffer.data(), top, quanta, width, target);
            toBytes(target, quanta, rgb + quanta * r);
        }
        return true;
    };
    const bool written = writer.write(path, source, controller);
    m_saveTimings = writer.timings();
    m_interrupted = writer.wasInterrupted();
    // An interruption is the user's wish and leaves the error text empty.
    if (!written && !m_interrupted)
        fail(writer.errorString());
    return written;
}

QString Image::defaultFont() {
    // Searched once and kept for the life of the process. The first call should come after the
    // application object exists, or the folders beside the program are left out for good.
    static const QString font = [] {
        QStringList candidates;
        const QString folder =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        if (!folder.isEmpty()) {
            candidates << folder + "/../Resources/default.ttf" << folder + "/default.ttf"
                       << folder + "/../share/tessaloom/default.ttf";
        }
        // The copy the build ships, for programs run from the build tree.
        candidates << QStringLiteral(TESSALOOM_BUILD_DATA_DIR "/default.ttf");
        candidates << "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        // The first existing file wins, so fonts beside the program come before the build tree's
        // copy and the system's.
        for (const QString& candidate : candidates) {
            if (QFile::exists(candidate))
                return QFileInfo(candidate).absoluteFilePath();
        }
        // A font name instead of a path, left to the library to resolve when no file was found.
        return QString("helvetica");
    }();
    return font;
}
