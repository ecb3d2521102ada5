#pragma once

#include "viewdecoder/colour/colourconversion.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Turns rows of a TIFF's samples, as libtiff decodes them, into 16-bit
// interleaved RGB exactly as the image library read them for the print,
// wherever it read them right:
// - integer samples of b bits are multiplied by 65535 / (2^b - 1) in integers
//   (12-bit white is 65520), 32-bit ones divided by 65537, and MinIsWhite
//   ones inverted;
// - floating-point samples map SMinSampleValue .. SMaxSampleValue (0 .. 1
//   unless the file says otherwise) to 0 .. 65535, rounded, and are never
//   inverted;
// - RGB with associated alpha is divided by the alpha, rounded; grey alpha
//   and any other extra sample is ignored;
// - CMYK becomes (65535 - C) (65535 - K) / 65535 and so on, rounded, unless
//   a conversion through the file's profile is given.
// Not shared between threads.
class TiffRowConverter {
public:
    enum class Colours { Grey, Palette, Rgb, RgbAssociated, Cmyk };

    struct Layout {
        int width = 0;
        int bits = 8;               // 1 .. 16 or 32 for integers, 32 or 64 for floating point
        bool floating = false;
        int samplesPerPixel = 1;    // stored, extra samples included
        bool planar = false;        // one row per sample in use instead of one interleaved row
        Colours colours = Colours::Grey;
        bool minIsWhite = false;
        double floatMin = 0.0;
        double floatMax = 1.0;
        std::vector<std::uint16_t> palette; // RGB triplets, one per index the bits can hold
    };

    explicit TiffRowConverter(Layout layout, std::shared_ptr<const ColourConversion> cmyk = {});

    // The samples of a pixel in use, which are its first ones: the planes
    // convert() reads when planar.
    int channels() const { return channelsOf(m_layout.colours); }
    static int channelsOf(Colours colours);
    // rows holds one row per channel when planar, else the one interleaved row;
    // rows may be read up to 3 bytes past their samples. rgb gets width pixels.
    void convert(const std::uint8_t* const* rows, std::uint16_t* rgb);
    std::size_t workingBytes() const { return m_quanta.size() * sizeof(std::uint16_t); }

    // A TIFF colour map as the image library scaled it: as stored, or times
    // 65535 / 256, rounded, when no entry reaches 256 (an old 8-bit map).
    static std::vector<std::uint16_t> paletteOf(const std::uint16_t* red, const std::uint16_t* green,
                                                const std::uint16_t* blue, std::size_t count);

private:
    bool convertInterleavedRgb(const std::uint8_t* row, std::uint16_t* rgb) const;
    void unpack(int channel, const std::uint8_t* row);
    void unpackIntegers(int channel, const std::uint8_t* row);
    void unpackFloats(int channel, const std::uint8_t* row);
    template <typename Read> void store(int channel, Read read);
    void toRgb(std::uint16_t* rgb) const;

    Layout m_layout;
    std::size_t m_step = 1;              // samples from a pixel to the next in the rows unpacked
    std::vector<std::uint16_t> m_quanta; // the row's channels in use, interleaved
    std::shared_ptr<const ColourConversion> m_cmyk;
};
