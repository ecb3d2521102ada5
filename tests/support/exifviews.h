#pragma once

#include "support/colourcharts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Views whose EXIF names their colour space, as cameras write them: the
// ColorSpace tag (0xA001) in the EXIF directory (through 0x8769 of the first
// directory) and the interoperability index (tag 1) in the Interoperability
// directory (through 0xA005). The TIFF structures are laid out here byte by
// byte, so that each pointer and count can be damaged on its own.
namespace ExifViews {

enum class Damage {
    None,
    ExifPointerOutside,      // 0x8769 points past the end of the block
    ExifPointerToFirst,      // 0x8769 points back to the first directory
    InteropPointerOutside,   // 0xA005 points past the end of the block
    InteropPointerToExif,    // 0xA005 points to the EXIF directory itself
    ExifCountLies,           // the EXIF directory claims more entries than the block holds
};

struct Exif {
    std::optional<std::uint16_t> colorSpace; // none: no ColorSpace tag
    QByteArray index;                        // empty: no Interoperability directory
    Damage damage = Damage::None;
    bool bigEndian = false;
};

// The EXIF as a TIFF block (no "Exif\0\0" mark).
QByteArray block(const Exif& exif);

// Writes the raster by the path's suffix with icc embedded (none when empty)
// and the EXIF: a JPEG APP1 segment after the start of the image, a PNG eXIf
// chunk after the header, or in a TIFF (8-bit RGB, uncompressed) the file's
// own first directory pointing to its EXIF directory. False when it fails.
bool write(const QString& path, const ColourCharts::Raster& raster, const QByteArray& icc, const Exif& exif);

} // namespace ExifViews
