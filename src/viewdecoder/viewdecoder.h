#pragma once

#include "viewdecoder/colour/colourprofile.h"
#include "viewdecoder/viewsource.h"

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

// The one reader of a user's picture files, for the print and the window
// alike. The format is told by the file's signature (JPEG, PNG, TIFF and
// BigTIFF) and decoded by libjpeg, libpng and libtiff directly, band by band;
// anything else is refused whatever its name, so no other decoder or program
// ever runs. A view is the upright picture: the Orientation tag is applied.
// Memory is reserved for everything a read holds before it is allocated.
// Colours: a view's embedded ICC profile is read and its rows converted into
// the colour space the caller asks for (sRGB unless told otherwise), row by
// row as they are decoded; a view already in that space is not converted. An
// untagged view is sRGB, unless its pixels are RGB and its EXIF names Adobe
// RGB (ExifColourSpace); a profile that cannot be used, or whose colours do
// not fit the pixels, is ignored with one line in the log. Nothing is written
// to disk. Reentrant.
class ViewDecoder {
    Q_DECLARE_TR_FUNCTIONS(ViewDecoder)
public:
    enum class Format { Jpeg, Png, Tiff };

    struct Header {
        Format format = Format::Jpeg;
        QSize size;       // the upright picture
        QSize storedSize; // as the file stores it
        int orientation = 1;
        ViewSource::Colours colours = ViewSource::Colours::Rgb;
        // The view's own profile, or the one its EXIF names; null when
        // untagged (or its profile was ignored) and the EXIF names none.
        ColourProfile profile;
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
    // after it is made upright, in the colours of into (a null profile is
    // sRGB). Without reserve the process's own budget counter is drawn on for
    // the time of the read.
    static std::expected<Rgb16, QString> readRgb16(const QString& path, const Reserve& reserve = {},
                                                   int quarterTurns = 0, const ColourProfile& into = {});
    // The upright picture as opaque 32-bit RGB in sRGB, for the screen,
    // exactly of the given size (reduced on the way, the decoder's own
    // scaling first), or whole when size is empty.
    static std::expected<QImage, QString> readImage(const QString& path, QSize size = QSize());
    // As readImage, the size chosen from the upright picture's own once the
    // header is read, so the file is opened once; in the colours of into.
    // An image in a space other than sRGB carries it as its QColorSpace.
    static std::expected<QImage, QString> readImage(const QString& path,
                                                    const std::function<QSize(QSize upright)>& sizeOf,
                                                    const ColourProfile& into = {});
    // The whole picture in its own colours: an RGB or grey view as stored,
    // with its profile as the image's QColorSpace; a CMYK view, or one whose
    // profile Qt cannot hold, converted to sRGB. For pictures made from one
    // view that carry its profile.
    static std::expected<QImage, QString> readImageInOwnColours(const QString& path);

    // The RGB space a view's rows are in once decoded without conversion:
    // its own RGB profile, or null (sRGB) when untagged, grey or CMYK.
    static ColourProfile rgbSpaceOf(const Header& header);
    // The space a print of these views takes: the first RGB view's own
    // (null when it is untagged), else sRGB (null). Every view is then
    // read into it.
    static ColourProfile commonSpaceOf(const QList<Header>& views);

    // The format a file's first bytes tell, if it is one of the three.
    static std::optional<Format> formatOf(const QByteArray& head);

    // "Cannot read view <path>: <reason>".
    static QString message(const QString& path, const QString& reason);
    // The budget's refusal of a picture of that many bytes.
    static QString budgetRefusal(QSize size, std::uint64_t needed, std::uint64_t budget);

    // The source for a file of that format, or the reason none can read it.
    // Without into its rows are the file's own values, as it always read
    // them; with into they are converted into that space (null: sRGB).
    static std::expected<std::unique_ptr<ViewSource>, QString>
    openSource(const QString& path, Format* format = nullptr, const ColourProfile* into = nullptr);

private:
    static std::expected<QImage, QString> readImageFrom(ViewSource& source,
                                                        const std::function<QSize(QSize upright)>& sizeOf);
};
