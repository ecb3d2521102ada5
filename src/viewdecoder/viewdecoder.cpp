/*
 * Reads JPEG, PNG and TIFF views into upright pictures of 16-bit RGB or 32-bit words, and reports
 * a view's size, orientation and colours without decoding it. The reading paths start in
 * openSource, which picks a source by the file's first bytes, opens it and, when given a target
 * space, wraps it so that its rows arrive converted. The peak memory is then reserved before the
 * output is allocated, and decode hands over stored rows that UprightRaster places or RowScaler
 * shrinks. Failures come back as translated text; a profile that cannot be used is only logged,
 * and reading goes on without it.
 */
#include "viewdecoder/viewdecoder.h"

#include "viewdecoder/budgetreservation.h"
#include "viewdecoder/colour/convertedviewsource.h"
#include "viewdecoder/jpeg/jpegviewsource.h"
#include "viewdecoder/memorybudget.h"
#include "viewdecoder/png/pngviewsource.h"
#include "viewdecoder/regularfile.h"
#include "viewdecoder/rowscaler.h"
#include "viewdecoder/tiff/tiffviewsource.h"
#include "viewdecoder/uprightraster.h"

#include <QColorSpace>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <new>

namespace {
// Decimal megabytes without a fraction: 144000000 bytes give "144".
QString megabytes(std::uint64_t bytes) { return QString::number(double(bytes) / 1e6, 'f', 0); }

// Reserves the read's peak in the process's budget for the time of the read.
struct DefaultReserve {
    // The reservation lasts as long as this object, so the object has to stay in scope until
    // decoding has ended.
    std::unique_ptr<BudgetReservation> held;
    bool operator()(std::uint64_t bytes) {
        held = std::make_unique<BudgetReservation>(bytes);
        return held->isGranted();
    }
};

// quantum x 255 / 65535, rounded, by a multiply and a shift.
std::uint8_t toByte(std::uint16_t quantum) { return std::uint8_t(((quantum + 128u) * 65281u) >> 24); }

// A stored row of 16-bit RGB as opaque 32-bit words.
void toWords(const std::uint16_t* rgb, int width, QRgb* words) {
    // toByte rounds to nearest: 128 gives 256 x 65281 = 16711936, which shifts down to 0, and 129
    // gives 16777217, which shifts down to 1. The largest sample, 65535, gives 4286546303, which
    // still fits 32 bits, so the product cannot wrap.
    for (int x = 0; x < width; ++x, rgb += 3)
        words[x] = qRgb(toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]));
}

// Says once per file why its profile is not used, and in what space it is read instead.
void logIgnoredProfile(const QString& path, const QString& reason, const ColourProfile& instead) {
    // The set is shared by all threads that read views, hence the mutex. It is keyed by path
    // alone: a second, different reason for the same file stays silent.
    static QMutex mutex;
    static QSet<QString> told;
    {
        // The inner block releases the lock before the message is written, so logging does not
        // hold up other readers.
        const QMutexLocker lock(&mutex);
        if (told.contains(path))
            return;
        told.insert(path);
    }
    // Passing the texts in one arg call replaces the markers in a single pass, so a path that
    // itself contains "%2" stays intact.
    qWarning().noquote() << ViewDecoder::tr("Ignoring the colour profile of view %1: %2; it is read as %3")
                                .arg(path, reason, instead.description());
}

ColourProfile::Space spaceOf(ViewSource::Colours colours) {
    switch (colours) {
    case ViewSource::Colours::Rgb: return ColourProfile::Space::Rgb;
    case ViewSource::Colours::Cmyk: return ColourProfile::Space::Cmyk;
    case ViewSource::Colours::Grey: return ColourProfile::Space::Grey;
    }
    // Reached only by a value outside the enumeration; leaving out a default lets the compiler
    // point out a colour kind added later.
    return ColourProfile::Space::Other;
}

// Grey rows are RGB rows of equal samples: an RGB profile applies too.
bool fits(ColourProfile::Space space, ViewSource::Colours colours) {
    // The exception goes one way only: a grey profile does not fit RGB pixels, whose three samples
    // may differ.
    return space == spaceOf(colours) ||
           (colours == ViewSource::Colours::Grey && space == ColourProfile::Space::Rgb);
}

QString spaceName(ColourProfile::Space space) {
    switch (space) {
    case ColourProfile::Space::Rgb: return ViewDecoder::tr("RGB");
    case ColourProfile::Space::Cmyk: return ViewDecoder::tr("CMYK");
    case ColourProfile::Space::Grey: return ViewDecoder::tr("grey");
    case ColourProfile::Space::Other: break;
    }
    return ViewDecoder::tr("other");
}

// The space the EXIF names for RGB pixels without a usable profile of their
// own; null (sRGB) when it names none.
ColourProfile exifProfile(const ViewSource::Info& info) {
    // The EXIF flag counts for RGB pixels only; with grey or CMYK pixels it is ignored.
    return info.exifAdobeRgb && info.colours == ViewSource::Colours::Rgb ? ColourProfile::adobeRgb()
                                                                         : ColourProfile();
}

// The view's own profile, when it has one that fits its pixels; else the
// space its EXIF names.
ColourProfile ownProfile(const QString& path, const ViewSource::Info& info) {
    // Worked out first because it is both the fallback of each early return and the space that the
    // log message names.
    const ColourProfile named = exifProfile(info);
    if (info.iccProfile.isEmpty())
        return named;
    auto profile = ColourProfile::fromIcc(info.iccProfile);
    if (!profile) {
        logIgnoredProfile(path, profile.error(), named);
        return named;
    }
    // A profile can be readable and still describe other pixels, such as a CMYK profile in an RGB
    // file. Applying it would misread the samples, so it is dropped like a damaged one.
    if (!fits(profile->space(), info.colours)) {
        logIgnoredProfile(path,
                          ViewDecoder::tr("the profile is for %1 colours, the pixels are %2")
                              .arg(spaceName(profile->space()), spaceName(spaceOf(info.colours))),
                          named);
        return named;
    }
    return *profile;
}

// The space of the rows a source gives unconverted: its RGB or grey
// profile's, else sRGB (null), which the plain CMYK formula also gives.
ColourProfile rowSpaceOf(const ColourProfile& own, ViewSource::Colours colours) {
    // A CMYK profile describes the inks and not the RGB rows made from them, so it must not be
    // passed on as the space of those rows.
    return colours == ViewSource::Colours::Cmyk ? ColourProfile() : own;
}

// The RGB space of those rows: null (sRGB) for grey and CMYK views.
ColourProfile rgbRowSpaceOf(const ColourProfile& own, ViewSource::Colours colours) {
    // The test is on the profile's space, so a grey view that carries an RGB profile keeps that
    // profile, while one with a grey profile gets null.
    return own.space() == ColourProfile::Space::Rgb ? rowSpaceOf(own, colours) : ColourProfile();
}

// The source, whose own profile is given, with its rows converted into the
// target space; as it is when the rows are already in it.
std::unique_ptr<ViewSource> convertedInto(std::unique_ptr<ViewSource> source, const QString& path,
                                          const ColourProfile& own, const ColourProfile& target) {
    const ViewSource::Info info = source->info();
    // With a usable profile the source itself turns ink values into the target space, before they
    // are reduced to RGB. The wrapper therefore gets a null conversion: its rows need no second
    // one.
    if (info.colours == ViewSource::Colours::Cmyk && !own.isNull()) {
        auto cmyk = ColourConversion::make(own, target, source->cmykInput(), info.eightBits);
        if (cmyk) {
            source->setCmykConversion(*std::move(cmyk));
            return std::make_unique<ConvertedViewSource>(std::move(source), nullptr);
        }
        // Falls through on purpose: without the profile the source yields plain-formula rows,
        // which the code below takes as sRGB and converts to the target like other RGB rows.
        logIgnoredProfile(path, cmyk.error(), ColourProfile());
    }
    const ColourProfile rows = rowSpaceOf(own, info.colours);
    if (rows.sameAs(target))
        return source;
    // Grey rows arrive as three equal samples, so a grey profile needs the input kind that expects
    // grey in RGB layout. A grey view with an RGB profile goes through as ordinary RGB.
    const ColourConversion::Input input = rows.space() == ColourProfile::Space::Grey
                                              ? ColourConversion::Input::Grey16InRgb16
                                              : ColourConversion::Input::Rgb16;
    auto conversion = ColourConversion::make(rows, target, input, info.eightBits);
    // A failed conversion does not fail the read: the source is handed back with its rows as they
    // are.
    if (!conversion) {
        logIgnoredProfile(path, conversion.error(), ColourProfile());
        return source;
    }
    return std::make_unique<ConvertedViewSource>(std::move(source), *std::move(conversion));
}

// Both images hold 32-bit pixels, so whole words are moved. The result is null when the copy
// cannot be allocated, which the caller has to check.
QImage uprightCopy(const QImage& stored, const UprightRaster& raster) {
    QImage upright(raster.uprightSize(), QImage::Format_RGB32);
    if (upright.isNull())
        return upright;
    auto* destination = reinterpret_cast<QRgb*>(upright.bits());
    // putRow counts in elements and not in bytes, so the line length is divided by the pixel size.
    const std::ptrdiff_t stride = upright.bytesPerLine() / std::ptrdiff_t(sizeof(QRgb));
    for (int y = 0; y < stored.height(); ++y)
        raster.putRow<QRgb, 1>(y, reinterpret_cast<const QRgb*>(stored.constScanLine(y)), destination,
                               stride);
    return upright;
}
} // namespace

// The lengths are given explicitly because the TIFF marks contain zero bytes: read as a C string,
// "MM\0*" would end after "MM" and match far too much. A head shorter than a signature does not
// match it.
std::optional<ViewDecoder::Format> ViewDecoder::formatOf(const QByteArray& head) {
    if (head.startsWith("\xFF\xD8\xFF"))
        return Format::Jpeg;
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return Format::Png;
    // Classic and big TIFF, either byte order.
    for (const char* mark : {"II*\0", "MM\0*", "II+\0", "MM\0+"})
        if (head.startsWith(QByteArray(mark, 4)))
            return Format::Tiff;
    return std::nullopt;
}

QString ViewDecoder::message(const QString& path, const QString& reason) {
    return tr("Cannot read view %1: %2").arg(path, reason);
}

// Serves a refused reservation and also an allocation that fails after one was granted, so the
// needed figure can be below the budget shown.
QString ViewDecoder::budgetRefusal(QSize size, std::uint64_t needed, std::uint64_t budget) {
    return tr("it declares %1 x %2 pixels, which need %3 MB, more than the %4 MB that views may use (three "
              "quarters of this machine's memory)")
        .arg(size.width())
        .arg(size.height())
        .arg(megabytes(needed), megabytes(budget));
}

std::expected<std::unique_ptr<ViewSource>, QString>
ViewDecoder::openSource(const QString& path, Format* format, const ColourProfile* into) {
    QFile file;
    QString reason;
    if (!RegularFile::open(file, path, reason)) {
        const QString problem = RegularFile::problem(path);
        return std::unexpected(problem.isEmpty() ? tr("cannot open the file: %1").arg(reason) : problem);
    }
    // Eight bytes cover the longest signature, PNG's. The file is closed again because the source
    // is given the path and not this handle.
    const QByteArray head = file.read(8);
    file.close();
    const std::optional<Format> found = formatOf(head);
    // An empty head needs its own test, since any array starts with an empty one. A file of just
    // FF D8 is reported as ending within its signature.
    if (!found)
        return std::unexpected(head.size() < 8 && !head.isEmpty() &&
                                       QByteArray("\xFF\xD8\xFF").startsWith(head)
                                   ? tr("it is damaged or truncated: it ends within its signature")
                               : head.isEmpty() ? tr("it is damaged or truncated: the file is empty")
                                                : tr("it is not a JPEG, PNG or TIFF file"));
    std::unique_ptr<ViewSource> source;
    switch (*found) {
    case Format::Jpeg: source = std::make_unique<JpegViewSource>(path); break;
    case Format::Png: source = std::make_unique<PngViewSource>(path); break;
    case Format::Tiff: source = std::make_unique<TiffViewSource>(path); break;
    }
    if (!source->open(reason))
        return std::unexpected(reason);
    // Callers rely on this check: readImageFrom limits its target to the declared size and needs
    // both sides to be at least 1.
    if (source->info().declaredSize.isEmpty())
        return std::unexpected(tr("it holds no pixels"));
    // Written only once the source has opened, so a caller's variable is untouched on failure.
    if (format)
        *format = *found;
    if (into) {
        // The profile is fetched in a statement of its own because the next call moves the source
        // away, and the order in which arguments are evaluated is not fixed.
        const ColourProfile own = ownProfile(path, source->info());
        return convertedInto(std::move(source), path, own, *into);
    }
    return source;
}

// Opens the source without a target space and never calls decode, so no rows are read into a
// picture and nothing is reserved here.
std::expected<ViewDecoder::Header, QString> ViewDecoder::inspect(const QString& path) {
    Header header;
    auto source = openSource(path, &header.format);
    if (!source)
        return std::unexpected(source.error());
    const ViewSource::Info& info = (*source)->info();
    header.storedSize = info.declaredSize;
    header.orientation = info.orientation;
    header.size = UprightRaster(info.declaredSize, info.orientation).uprightSize();
    header.colours = info.colours;
    header.profile = ownProfile(path, info);
    return header;
}

ColourProfile ViewDecoder::rgbSpaceOf(const Header& header) {
    return rgbRowSpaceOf(header.profile, header.colours);
}

// The first RGB view decides, even when its space is sRGB for want of a profile. Grey and CMYK
// views are passed over; a list without RGB views, or an empty one, gives null, that is sRGB.
ColourProfile ViewDecoder::commonSpaceOf(const QList<Header>& views) {
    for (const Header& view : views)
        if (view.colours == ViewSource::Colours::Rgb)
            return rgbSpaceOf(view);
    return {};
}

std::expected<ViewDecoder::Rgb16, QString> ViewDecoder::readRgb16(const QString& path, const Reserve& reserve,
                                                                  int quarterTurns,
                                                                  const ColourProfile& into) {
    auto opened = openSource(path, nullptr, &into);
    if (!opened)
        return std::unexpected(opened.error());
    ViewSource& source = **opened;
    const ViewSource::Info& info = source.info();
    // The stored orientation and the requested turns merge into one, so each row is placed once.
    // Orientation 6 with one more quarter turn becomes 3; a turn of -1 counts as three.
    const UprightRaster raster(info.size, UprightRaster::turned(info.orientation, quarterTurns));
    const QSize upright = raster.uprightSize();
    // Three samples of two bytes a pixel: 6000 x 4000 pixels take 144000000 bytes. The sides are
    // widened before multiplying, as the product can exceed an int.
    const std::uint64_t outputBytes = std::uint64_t(upright.width()) * std::uint64_t(upright.height()) * 6;
    const std::uint64_t needed = outputBytes + info.workingBytes;
    const std::uint64_t budget = MemoryBudget::bytes();
    // Declared outside the condition so that its reservation lasts until the function returns.
    // When the caller brings its own reserve, this one stays empty and the caller decides how long
    // the memory is held.
    DefaultReserve ownReserve;
    if (!(reserve ? reserve(needed, budget) : ownReserve(needed)))
        return std::unexpected(budgetRefusal(upright, needed, budget));
    Rgb16 picture;
    try {
        // The size is in 16-bit samples, hence half the bytes. A granted reservation is only
        // bookkeeping, so the allocation can still fail and is reported as a refusal.
        picture.rgb.resize(outputBytes / 2);
    } catch (const std::bad_alloc&) {
        return std::unexpected(budgetRefusal(upright, needed, budget));
    }
    picture.width = upright.width();
    picture.height = upright.height();
    const std::ptrdiff_t stride = std::ptrdiff_t(picture.width) * 3;
    std::uint16_t* destination = picture.rgb.data();
    QString reason;
    // Each row is placed by its number y, so the result does not depend on the order in which rows
    // arrive.
    const bool decoded = source.decode(
        [&raster, destination, stride](int y, const std::uint16_t* rgb) {
            raster.putRow<std::uint16_t, 3>(y, rgb, destination, stride);
        },
        reason);
    if (!decoded)
        return std::unexpected(reason);
    return picture;
}

// An empty size asks for the full upright size.
std::expected<QImage, QString> ViewDecoder::readImage(const QString& path, QSize size) {
    return readImage(path, [size](QSize) { return size; });
}

std::expected<QImage, QString> ViewDecoder::readImage(const QString& path,
                                                      const std::function<QSize(QSize upright)>& sizeOf,
                                                      const ColourProfile& into) {
    auto opened = openSource(path, nullptr, &into);
    if (!opened)
        return std::unexpected(opened.error());
    auto image = readImageFrom(**opened, sizeOf);
    // The rows were already converted while decoding; this only labels the image and changes no
    // pixels. An sRGB image is left without a label.
    if (image && !into.isSrgb())
        image->setColorSpace(QColorSpace::fromIccProfile(into.icc()));
    return image;
}

std::expected<QImage, QString> ViewDecoder::readImageInOwnColours(const QString& path) {
    // Opened without a target because the target depends on the view's own profile, which is known
    // only after opening.
    auto opened = openSource(path);
    if (!opened)
        return std::unexpected(opened.error());
    const ViewSource::Info& info = (*opened)->info();
    const ColourProfile own = ownProfile(path, info);
    // For an RGB view this is the space its rows are already in, so they pass unconverted; a CMYK
    // view is brought to sRGB.
    ColourProfile into = rgbRowSpaceOf(own, info.colours);
    // An image whose profile Qt cannot hold would pass for sRGB: it is made sRGB.
    const QColorSpace space = into.isSrgb() ? QColorSpace() : QColorSpace::fromIccProfile(into.icc());
    // Only the target is reset. The space stays invalid, so the test after decoding leaves the
    // image unlabelled, in keeping with its sRGB rows.
    if (!into.isSrgb() && !space.isValid())
        into = ColourProfile();
    // The source is moved into a temporary that ends with this statement, and info refers into
    // that source, so info must not be used afterwards.
    auto image =
        readImageFrom(*convertedInto(*std::move(opened), path, own, into), [](QSize) { return QSize(); });
    if (image && space.isValid())
        image->setColorSpace(space);
    return image;
}

std::expected<QImage, QString> ViewDecoder::readImageFrom(ViewSource& source,
                                                          const std::function<QSize(QSize upright)>& sizeOf) {
    // Copied before reduceTo, which may change what info reports; the declared size is still
    // needed afterwards.
    const int orientation = source.info().orientation;
    const QSize declared = source.info().declaredSize;
    const UprightRaster uprightDeclared(declared, orientation);
    const QSize upright = uprightDeclared.uprightSize();
    const QSize size = sizeOf(upright);
    // The size asked for, as stored, no larger than the picture.
    QSize target = size.isEmpty() ? declared : (uprightDeclared.swapsSides() ? size.transposed() : size);
    // Sources only shrink. With 6000 x 4000 stored in orientation 6, a request for 400 x 600
    // upright becomes 600 x 400 here, while a side beyond the stored one is cut to it and enlarged
    // at the end.
    target = target.boundedTo(declared).expandedTo(QSize(1, 1));
    if (target != declared)
        source.reduceTo(target);
    // Has to follow reduceTo: the size and working memory read from here on are those of the
    // reduced decoding. The source may settle on a size other than the target, and RowScaler then
    // does the rest.
    const ViewSource::Info& info = source.info();
    const bool reduced = info.size != target;
    // Four bytes a pixel. For a target of 600 x 400 and a source that settles on 750 x 500, the
    // sum below is 2 x 960000 + 3000 bytes plus the working memory.
    const std::uint64_t targetBytes = std::uint64_t(target.width()) * std::uint64_t(target.height()) * 4;
    // The stored picture and its upright copy when reduced; else the picture itself.
    const std::uint64_t needed =
        (reduced ? 2 * targetBytes + std::uint64_t(info.size.width()) * 4 : targetBytes) + info.workingBytes;
    const std::uint64_t budget = MemoryBudget::bytes();
    // A local, so the reservation is held through decoding and the final scaling.
    BudgetReservation reservation(needed);
    if (!reservation.isGranted())
        return std::unexpected(budgetRefusal(upright, needed, budget));

    QString reason;
    QImage result;
    if (reduced) {
        RowScaler scaler(info.size, target, QImage::Format_RGB32);
        // The scaler is not told the row number, so this path needs the rows in order from the
        // top, unlike the one below.
        if (!source.decode([&scaler](int, const std::uint16_t* rgb) { scaler.addRgb16Row(rgb); }, reason))
            return std::unexpected(reason);
        // A picture stored upright skips the copy and with it the second buffer.
        result = orientation == 1 ? scaler.result()
                                  : uprightCopy(scaler.result(), UprightRaster(target, orientation));
    } else {
        const UprightRaster raster(info.size, orientation);
        // One stored row in 32-bit words, reused for each row before it is placed, so no second
        // full picture is needed.
        std::vector<QRgb> words(std::size_t(info.size.width()));
        result = QImage(raster.uprightSize(), QImage::Format_RGB32);
        if (result.isNull())
            return std::unexpected(budgetRefusal(upright, needed, budget));
        auto* destination = reinterpret_cast<QRgb*>(result.bits());
        const std::ptrdiff_t stride = result.bytesPerLine() / std::ptrdiff_t(sizeof(QRgb));
        const int width = info.size.width();
        if (!source.decode(
                [&raster, &words, destination, stride, width](int y, const std::uint16_t* rgb) {
                    toWords(rgb, width, words.data());
                    raster.putRow<QRgb, 1>(y, words.data(), destination, stride);
                },
                reason))
            return std::unexpected(reason);
    }
    // Catches the reduced path, where the scaler's picture or its upright copy may be null.
    if (result.isNull())
        return std::unexpected(budgetRefusal(upright, needed, budget));
    // Needed when the request exceeded the stored picture: 200 x 100 asked of a 100 x 50 view is
    // decoded at 100 x 50 and enlarged here. The aspect ratio is the caller's concern.
    if (!size.isEmpty() && result.size() != size)
        result = result.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}
