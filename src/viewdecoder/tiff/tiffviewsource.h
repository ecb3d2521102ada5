#pragma once

#include "viewdecoder/tiff/tiffrowconverter.h"
#include "viewdecoder/viewsource.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class TiffHandle;

// The first directory of a TIFF or BigTIFF view decoded with libtiff a band
// at a time: a strip, a row of tiles, or a single row of a strip too large to
// hold (separate planes then each through a handle of its own). Rows are what
// the image library gave the print (see TiffRowConverter); YCbCr that is not
// JPEG-compressed and CIE L*a*b* are converted by libtiff, 8 bits a sample.
class TiffViewSource final : public ViewSource {
    Q_DECLARE_TR_FUNCTIONS(TiffViewSource)
public:
    explicit TiffViewSource(QString path);
    ~TiffViewSource() override;

    bool open(QString& reason) override;
    const Info& info() const override { return m_info; }
    void setCmykConversion(std::shared_ptr<const ColourConversion> conversion) override {
        m_cmykConversion = std::move(conversion);
    }
    bool decode(const RowHandler& row, QString& reason) override;

private:
    enum class Method { Strips, Scanlines, Tiles, Rgba };

    bool readLayout(QString& reason);
    bool readSamples(QString& reason, int photometric);
    void readProfile();
    void readExifColourSpace(QFile& file);
    bool checkCompression(QString& reason);
    bool checkStriles(QString& reason);
    std::uint64_t uncompressedBytes(std::uint32_t strile) const;
    void chooseMethod();
    std::uint64_t workingBytes() const;

    bool decodeStrips(const RowHandler& row, QString& reason);
    bool decodeScanlines(const RowHandler& row, QString& reason);
    bool decodeTiles(const RowHandler& row, QString& reason);
    bool decodeRgba(const RowHandler& row, QString& reason);
    void allocateBands(std::uint32_t rows);
    void emitRows(int y, int rows, const RowHandler& row);
    static bool damaged(const TiffHandle& handle, QString& reason, const QString& fallback);

    QString m_path;
    Info m_info;
    std::unique_ptr<TiffHandle> m_tiff;
    TiffRowConverter::Layout m_layout;
    std::unique_ptr<TiffRowConverter> m_converter;
    std::shared_ptr<const ColourConversion> m_cmykConversion;
    Method m_method = Method::Strips;
    std::uint16_t m_compression = 0;
    bool m_jpegRgb = false;            // YCbCr JPEG asked of libjpeg as RGB
    int m_planes = 1;                  // planes read: one unless separate
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_rowBytes = 0;      // a stored row of one plane
    std::uint64_t m_largestStrile = 0; // compressed bytes of the largest strip or tile
    std::uint32_t m_bandRows = 1;      // rows of a strip or a row of tiles
    std::vector<std::vector<std::uint8_t>> m_bands; // one per plane
    std::vector<std::uint16_t> m_rgb;
};
