#pragma once

#include "viewdecoder/colour/colourprofile.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

// Converts rows of pixels from one profile's colours to an RGB profile's,
// relative colorimetric (colours inside both spaces keep their values), into
// 16-bit interleaved RGB. Built once per view; convert() may then run on any
// number of threads at once.
class ColourConversion {
    Q_DECLARE_TR_FUNCTIONS(ColourConversion)
public:
    enum class Input {
        Rgb16,         // 16-bit interleaved RGB
        Grey16InRgb16, // 16-bit RGB rows whose three samples are one grey
        Cmyk16,        // 16-bit CMYK, 0 is no ink
        Cmyk8Inverted, // 8-bit CMYK stored inverted, 255 is no ink (Adobe JPEG)
    };

    // A null profile is sRGB. With roundToBytes the input holds 8-bit samples
    // (16-bit ones that are whole multiples of 257, or Cmyk8Inverted) and so
    // does the output, for views that are held as bytes.
    static std::expected<std::shared_ptr<const ColourConversion>, QString>
    make(const ColourProfile& from, const ColourProfile& to, Input input, bool roundToBytes);
    ~ColourConversion();

    // width pixels of the input kind into width RGB pixels; in and rgb may be
    // the same row for Rgb16 and Grey16InRgb16.
    void convert(const void* in, std::uint16_t* rgb, int width) const;
    // For a conversion made with roundToBytes: width pixels of the input kind,
    // one byte a sample, into width 8-bit RGB pixels; in and rgb may be the
    // same row when the input is RGB.
    void convertBytes(const std::uint8_t* in, std::uint8_t* rgb, int width) const;
    Input input() const { return m_input; }
    // What the engine holds for the conversion, for the memory budget.
    static constexpr std::uint64_t WorkingBytes = std::uint64_t(4) << 20;

private:
    static constexpr int KnownConversions = 32;
    static constexpr qsizetype CachedKeyBytes = qsizetype(2) << 20;
    static std::expected<std::shared_ptr<const ColourConversion>, QString>
    build(const ColourProfile& from, const ColourProfile& to, Input input, bool roundToBytes);
    ColourConversion(void* transform, Input input, bool roundToBytes);

    void* m_transform;
    Input m_input;
    bool m_roundToBytes;
};
