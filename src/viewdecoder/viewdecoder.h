#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ViewSource;

// The one reader of a user's picture files, for the print and the window
// alike. The format is told by the file's signature (JPEG, PNG, TIFF and
// BigTIFF) and decoded by libjpeg, libpng and libtiff directly, band by band;
// anything else is refused whatever its name, so no other decoder or program
// ever runs. A view is the upright picture: the Orientation tag is applied.
// Memory is reserved for everything a read holds before it is allocated.
// Nothing is written to disk. Reentrant.
class ViewDecoder {
    Q_DECLARE_TR_FUNCTIONS(ViewDecoder)
public:
    enum class Format { Jpeg, Png, Tiff };

    struct Header {
        Format format = Format::Jpeg;
        QSize size;       // the upright picture
        QSize storedSize; // as the file stores it
        int orientation = 1;
    };

    // Full-size 16-bit interleaved RGB, three quanta a pixel, upright.
    struct Rgb16 {
        std::vector<std::uint16_t> rgb;
        int width = 0;
        int height = 0;
    };

    // Asked for the bytes a read will hold at its peak before any of them is
    // allocated; false refuses the read with the budget's reason. It may
    // keep the reservation for as long as the caller holds the result.
    using Reserve = std::function<bool(std::uint64_t bytes, std::uint64_t budget)>;

    // The format and upright size from the header alone.
    static std::expected<Header, QString> inspect(const QString& path);
    // The whole picture for the print, turned clockwise by quarterTurns
    // after it is made upright. Without reserve the process's own budget
    // counter is drawn on for the time of the read.
    static std::expected<Rgb16, QString> readRgb16(const QString& path, const Reserve& reserve = {},
                                                   int quarterTurns = 0);
    // The upright picture as opaque 32-bit RGB, exactly of the given size
    // (reduced on the way, the decoder's own scaling first), or whole when
    // size is empty.
    static std::expected<QImage, QString> readImage(const QString& path, QSize size = QSize());
    // As readImage, the size chosen from the upright picture's own once the
    // header is read, so the file is opened once.
    static std::expected<QImage, QString> readImage(const QString& path,
                                                    const std::function<QSize(QSize upright)>& sizeOf);

    // The format a file's first bytes tell, if it is one of the three.
    static std::optional<Format> formatOf(const QByteArray& head);

    // "Cannot read view <path>: <reason>".
    static QString message(const QString& path, const QString& reason);
    // The budget's refusal of a picture of that many bytes.
    static QString budgetRefusal(QSize size, std::uint64_t needed, std::uint64_t budget);

    // The source for a file of that format, or the reason none can read it.
    static std::expected<std::unique_ptr<ViewSource>, QString> openSource(const QString& path,
                                                                          Format* format = nullptr);
};
