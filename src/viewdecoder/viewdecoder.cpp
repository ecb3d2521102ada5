#include "viewdecoder/viewdecoder.h"

#include "viewdecoder/budgetreservation.h"
#include "viewdecoder/jpeg/jpegviewsource.h"
#include "viewdecoder/memorybudget.h"
#include "viewdecoder/png/pngviewsource.h"
#include "viewdecoder/regularfile.h"
#include "viewdecoder/rowscaler.h"
#include "viewdecoder/tiff/tiffviewsource.h"
#include "viewdecoder/uprightraster.h"

#include <QFile>

#include <new>

namespace {
QString megabytes(std::uint64_t bytes) { return QString::number(double(bytes) / 1e6, 'f', 0); }

// Reserves the read's peak in the process's budget for the time of the read.
struct DefaultReserve {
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
    for (int x = 0; x < width; ++x, rgb += 3)
        words[x] = qRgb(toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]));
}

QImage uprightCopy(const QImage& stored, const UprightRaster& raster) {
    QImage upright(raster.uprightSize(), QImage::Format_RGB32);
    if (upright.isNull())
        return upright;
    auto* destination = reinterpret_cast<QRgb*>(upright.bits());
    const std::ptrdiff_t stride = upright.bytesPerLine() / std::ptrdiff_t(sizeof(QRgb));
    for (int y = 0; y < stored.height(); ++y)
        raster.putRow<QRgb, 1>(y, reinterpret_cast<const QRgb*>(stored.constScanLine(y)), destination,
                               stride);
    return upright;
}
} // namespace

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

QString ViewDecoder::budgetRefusal(QSize size, std::uint64_t needed, std::uint64_t budget) {
    return tr("it declares %1 x %2 pixels, which need %3 MB, more than the %4 MB that views may use (three "
              "quarters of this machine's memory)")
        .arg(size.width())
        .arg(size.height())
        .arg(megabytes(needed), megabytes(budget));
}

std::expected<std::unique_ptr<ViewSource>, QString> ViewDecoder::openSource(const QString& path,
                                                                            Format* format) {
    QFile file;
    QString reason;
    if (!RegularFile::open(file, path, reason)) {
        const QString problem = RegularFile::problem(path);
        return std::unexpected(problem.isEmpty() ? tr("cannot open the file: %1").arg(reason) : problem);
    }
    const QByteArray head = file.read(8);
    file.close();
    const std::optional<Format> found = formatOf(head);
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
    if (source->info().declaredSize.isEmpty())
        return std::unexpected(tr("it holds no pixels"));
    if (format)
        *format = *found;
    return source;
}

std::expected<ViewDecoder::Header, QString> ViewDecoder::inspect(const QString& path) {
    Header header;
    auto source = openSource(path, &header.format);
    if (!source)
        return std::unexpected(source.error());
    const ViewSource::Info& info = (*source)->info();
    header.storedSize = info.declaredSize;
    header.orientation = info.orientation;
    header.size = UprightRaster(info.declaredSize, info.orientation).uprightSize();
    return header;
}

std::expected<ViewDecoder::Rgb16, QString> ViewDecoder::readRgb16(const QString& path, const Reserve& reserve,
                                                                  int quarterTurns) {
    auto opened = openSource(path);
    if (!opened)
        return std::unexpected(opened.error());
    ViewSource& source = **opened;
    const ViewSource::Info& info = source.info();
    const UprightRaster raster(info.size, UprightRaster::turned(info.orientation, quarterTurns));
    const QSize upright = raster.uprightSize();
    const std::uint64_t outputBytes = std::uint64_t(upright.width()) * std::uint64_t(upright.height()) * 6;
    const std::uint64_t needed = outputBytes + info.workingBytes;
    const std::uint64_t budget = MemoryBudget::bytes();
    DefaultReserve ownReserve;
    if (!(reserve ? reserve(needed, budget) : ownReserve(needed)))
        return std::unexpected(budgetRefusal(upright, needed, budget));
    Rgb16 picture;
    try {
        picture.rgb.resize(outputBytes / 2);
    } catch (const std::bad_alloc&) {
        return std::unexpected(budgetRefusal(upright, needed, budget));
    }
    picture.width = upright.width();
    picture.height = upright.height();
    const std::ptrdiff_t stride = std::ptrdiff_t(picture.width) * 3;
    std::uint16_t* destination = picture.rgb.data();
    QString reason;
    const bool decoded = source.decode(
        [&raster, destination, stride](int y, const std::uint16_t* rgb) {
            raster.putRow<std::uint16_t, 3>(y, rgb, destination, stride);
        },
        reason);
    if (!decoded)
        return std::unexpected(reason);
    return picture;
}

std::expected<QImage, QString> ViewDecoder::readImage(const QString& path, QSize size) {
    return readImage(path, [size](QSize) { return size; });
}

std::expected<QImage, QString> ViewDecoder::readImage(const QString& path,
                                                      const std::function<QSize(QSize upright)>& sizeOf) {
    auto opened = openSource(path);
    if (!opened)
        return std::unexpected(opened.error());
    ViewSource& source = **opened;
    const int orientation = source.info().orientation;
    const QSize declared = source.info().declaredSize;
    const UprightRaster uprightDeclared(declared, orientation);
    const QSize upright = uprightDeclared.uprightSize();
    const QSize size = sizeOf(upright);
    // The size asked for, as stored, no larger than the picture.
    QSize target = size.isEmpty() ? declared : (uprightDeclared.swapsSides() ? size.transposed() : size);
    target = target.boundedTo(declared).expandedTo(QSize(1, 1));
    if (target != declared)
        source.reduceTo(target);
    const ViewSource::Info& info = source.info();
    const bool reduced = info.size != target;
    const std::uint64_t targetBytes = std::uint64_t(target.width()) * std::uint64_t(target.height()) * 4;
    // The stored picture and its upright copy when reduced; else the picture itself.
    const std::uint64_t needed =
        (reduced ? 2 * targetBytes + std::uint64_t(info.size.width()) * 4 : targetBytes) + info.workingBytes;
    const std::uint64_t budget = MemoryBudget::bytes();
    BudgetReservation reservation(needed);
    if (!reservation.isGranted())
        return std::unexpected(budgetRefusal(upright, needed, budget));

    QString reason;
    QImage result;
    if (reduced) {
        RowScaler scaler(info.size, target, QImage::Format_RGB32);
        if (!source.decode([&scaler](int, const std::uint16_t* rgb) { scaler.addRgb16Row(rgb); }, reason))
            return std::unexpected(reason);
        result = orientation == 1 ? scaler.result()
                                  : uprightCopy(scaler.result(), UprightRaster(target, orientation));
    } else {
        const UprightRaster raster(info.size, orientation);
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
    if (result.isNull())
        return std::unexpected(budgetRefusal(upright, needed, budget));
    if (!size.isEmpty() && result.size() != size)
        result = result.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}
