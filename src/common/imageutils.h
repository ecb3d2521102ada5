#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

// Stateless helpers on Qt images: loading under a size limit, the JPEG blobs in
// which generated images are stored, tiling and per-pixel colour transforms.
// Everything but loadPixmap is reentrant; loadPixmap belongs to the GUI thread.
namespace ImageUtils {

// Internal linkage: each file that includes this holds its own copy.
static const QImage NULL_IMAGE;

// Decodes directly at the reduced size when the larger side exceeds maxSize:
// JPEG and the like by their decoder, PNG and TIFF band by band, so that no
// picture is held whole, whatever its size. A file that cannot be read gives
// the placeholder fitted into maxSize x maxSize (a null image when the
// placeholder itself is missing); a file that fails to decode gives a null image.
QImage loadImage(const QString& path, const int& maxSize, Qt::AspectRatioMode mode);
// The whole picture; a null image, too, when the memory budget cannot hold it
// (sizeRefusal tells why).
QImage loadImage(const QString& path);
// As the full-size loadImage, without the placeholder: a null image for every
// file that gives no picture.
QImage readImage(const QString& path);
// Why a full-size read refuses the file: the size its header declares needs
// more memory than the budget holds. Empty when it fits or tells no size.
QString sizeRefusal(const QString& path);
// As loadImage; the sized variant fits its placeholder into 24 x 24.
// Formats other than PNG and TIFF go through the pixmap's own conversion.
QPixmap loadPixmap(const QString& path, const int& maxSize, Qt::AspectRatioMode mode);
QPixmap loadPixmap(const QString& path);

// JPEG at quality 90; empty when the image is null or encoding fails.
QByteArray imageToBlob(const QImage& image);
// Any format Qt reads, detected from the bytes; null when undecodable.
QImage blobToImage(const QByteArray& blob);

// rows x cols copies of the image, each scaled into a tile of (width div cols)
// x (height div rows). Pixels no tile covers are transparent, or black in
// formats without alpha. Indexed and CMYK inputs give a 32-bit result.
QImage duplicate(const QImage& image, int rows, int cols);

QImage red(const QImage& image);
QImage cyan(const QImage& image);
QImage luminosity(const QImage& image);

// Left view to red, right view to green and blue. The second image must be at
// least as large as the first; otherwise the result is a null image.
QImage colorAnaglyph(const QImage& left, const QImage& right);
QImage balancedAnaglyph(const QImage& left, const QImage& right);
QImage grayAnaglyph(const QImage& left, const QImage& right);
// first x (1 - weight) + second x weight per channel, weight held to 0..1.
QImage mix(const QImage& first, const QImage& second, double weight);

} // namespace ImageUtils
