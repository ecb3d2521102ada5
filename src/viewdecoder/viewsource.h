#pragma once

#include <QSize>
#include <QString>

#include "viewdecoder/colour/colourconversion.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

// One view file opened by its format's own library and decoded top row first,
// in the order the file stores its rows, into 16-bit interleaved RGB rows:
// 8-bit samples become v * 257, as the print has always read them; alpha and
// other extra samples are dropped. Not shared between threads.
class ViewSource {
public:
    // What the file's samples are, before they become RGB.
    enum class Colours { Grey, Rgb, Cmyk };
    struct Info {
        QSize size;             // rows the decoder gives, as stored (after reduceTo)
        QSize declaredSize;     // the file's own stored size
        int orientation = 1;    // EXIF / TIFF orientation, 1 .. 8
        std::uint64_t workingBytes = 0; // what decoding holds besides the caller's rows
        Colours colours = Colours::Rgb;
        QByteArray iccProfile; // the embedded ICC profile as stored, empty when none
        bool exifAdobeRgb = false; // the EXIF names Adobe RGB (1998) (ExifColourSpace)
        bool eightBits = true;  // every sample has at most 8 bits
    };
    // Called once per row, y from 0 to size.height() - 1; rgb holds
    // size.width() pixels. It throws nothing: a source may take an exception
    // for a failure of its own, such as its own memory running out.
    using RowHandler = std::function<void(int y, const std::uint16_t* rgb)>;

    virtual ~ViewSource() = default;

    // Reads the header; false with the reason when the file is damaged or of
    // a layout this source cannot read.
    virtual bool open(QString& reason) = 0;
    virtual const Info& info() const = 0;
    // Lets a decoder that can reduce on its own give at least this size (as
    // stored) instead of the declared one; info() follows. Before decode only.
    virtual void reduceTo(QSize atLeast) { (void)atLeast; }
    // The kind of CMYK samples the source hands a conversion.
    virtual ColourConversion::Input cmykInput() const { return ColourConversion::Input::Cmyk16; }
    // CMYK samples are made RGB through the conversion (of cmykInput())
    // instead of the plain formula. Before decode only; sources of other
    // colours ignore it.
    virtual void setCmykConversion(std::shared_ptr<const ColourConversion> conversion) { (void)conversion; }
    // Decodes every row; false with the reason at the first damage.
    virtual bool decode(const RowHandler& row, QString& reason) = 0;
};
