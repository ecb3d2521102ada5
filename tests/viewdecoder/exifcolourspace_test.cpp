#include "viewdecoder/exifcolourspace.h"

#include "support/exifviews.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

using Named = ExifColourSpace::Named;
using ExifViews::Damage;
using ExifViews::Exif;

Named readBlock(const QByteArray& block) {
    return ExifColourSpace::read(reinterpret_cast<const std::uint8_t*>(block.constData()),
                                 std::size_t(block.size()));
}

// Little-endian bytes of a value, for a BigTIFF block laid out by hand.
QByteArray le(std::uint64_t value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
    return out;
}

} // namespace

// What each EXIF names, in either byte order and with or without the mark
// of a JPEG segment: Adobe RGB for DCF's option files and ColorSpace 2,
// nothing for sRGB, R98 (the basic files) or "Uncalibrated" alone.
TEST(ExifColourSpaceTest, NamesAdobeRgbForR03OrColorSpace2Only) {
    const struct {
        const char* name;
        Exif exif;
        Named named;
    } cases[] = {
        {"R03, uncalibrated", {0xFFFF, "R03"}, Named::AdobeRgb},
        {"ColorSpace 2", {2, {}}, Named::AdobeRgb},
        {"ColorSpace 2 beside R98", {2, "R98"}, Named::AdobeRgb},
        {"R98, uncalibrated", {0xFFFF, "R98"}, Named::None},
        {"sRGB", {1, {}}, Named::None},
        {"sRGB beside R03", {1, "R03"}, Named::None},
        {"uncalibrated alone", {0xFFFF, {}}, Named::None},
        {"no ColorSpace, R03", {std::nullopt, "R03"}, Named::None},
        {"R03 with more after it", {0xFFFF, "R03X"}, Named::None},
        {"the EXIF pointer outside", {0xFFFF, "R03", Damage::ExifPointerOutside}, Named::None},
        {"the EXIF pointer to the first directory", {0xFFFF, "R03", Damage::ExifPointerToFirst}, Named::None},
        {"the index's pointer outside", {0xFFFF, "R03", Damage::InteropPointerOutside}, Named::None},
        {"the index's pointer to the EXIF directory",
         {0xFFFF, "R03", Damage::InteropPointerToExif},
         Named::None},
        {"the EXIF directory's count lies", {2, {}, Damage::ExifCountLies}, Named::None},
    };
    for (const auto& c : cases) {
        for (const bool big : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (big ? ", big endian" : ", little endian"));
            Exif exif = c.exif;
            exif.bigEndian = big;
            const QByteArray block = ExifViews::block(exif);
            EXPECT_EQ(readBlock(block), c.named);
            EXPECT_EQ(readBlock(QByteArray("Exif\0\0", 6) + block), c.named);
        }
    }
}

// A block cut anywhere before the end of the index's directory names
// nothing, and no cut reads outside it (the sanitizers watch).
TEST(ExifColourSpaceTest, ACutBlockNamesNothing) {
    const QByteArray block = ExifViews::block({0xFFFF, "R03"});
    // The Interoperability directory comes last; its next-directory offset is not read.
    const qsizetype needed = block.size() - 4;
    for (qsizetype size = 0; size <= block.size(); ++size) {
        SCOPED_TRACE(size);
        // A copy of its own, so that a read past it shows.
        const QByteArray cut(block.constData(), size);
        EXPECT_EQ(readBlock(cut), size >= needed ? Named::AdobeRgb : Named::None);
    }
}

// BigTIFF's 8-byte offsets and 20-byte entries.
TEST(ExifColourSpaceTest, ReadsBigTiff) {
    const auto bigTiff = [](std::uint16_t pointerType, std::uint64_t exifAt) {
        QByteArray block = QByteArray("II+\0", 4) + le(8, 2) + le(0, 2) + le(16, 8);
        block += le(1, 8) + le(0x8769, 2) + le(pointerType, 2) + le(1, 8) + le(exifAt, 8) + le(0, 8);
        block += le(1, 8) + le(0xA001, 2) + le(3, 2) + le(1, 8) + le(2, 8) + le(0, 8);
        return block;
    };
    const std::uint64_t exifAt = 16 + 8 + 20 + 8;
    EXPECT_EQ(readBlock(bigTiff(16, exifAt)), Named::AdobeRgb); // LONG8
    EXPECT_EQ(readBlock(bigTiff(18, exifAt)), Named::AdobeRgb); // IFD8
    EXPECT_EQ(readBlock(bigTiff(3, exifAt)), Named::None);      // a SHORT is no pointer
    EXPECT_EQ(readBlock(bigTiff(16, 16)), Named::None);         // a loop
    EXPECT_EQ(readBlock(bigTiff(16, std::uint64_t(1) << 40)), Named::None);
}
