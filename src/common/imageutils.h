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

// Every user's picture is read by the view decoder (JPEG, PNG and TIFF,
// upright); reason, when given, receives why a file gives no picture.

// The picture fitted into maxSize x maxSize, decoded directly at that size,
// band by band. A file that gives no picture gives the placeholder fitted
// into maxSize x maxSize (a null image when the placeholder itself is missing).
QImage loadImage(const QString& path, const int& maxSize, Qt::AspectRatioMode mode,
                 QString* reason = nullptr);
// The whole picture; the placeholder when the file gives none, a null image
// when the memory budget cannot hold it (sizeRefusal tells why).
QImage loadImage(const QString& path, QString* reason = nullptr);
// As the full-size loadImage, without the placeholder: a null image for every
// file that gives no picture.
QImage readImage(const QString& path, QString* reason = nullptr);
// Why a full-size read refuses the file: the size its header declares needs
// more memory than the budget holds. Empty when it fits or tells no size.
QString sizeRefusal(const QString& path);
// The whole picture in the view's own RGB colours with its profile as the
// image's QColorSpace, for pictures made from one view that carry its
// profile. An untagged, grey or CMYK view, and one whose profile Qt cannot
// hold as a QColorSpace, comes in sRGB. A null image when there is none.
QImage readImageInOwnColours(const QString& path, QString* reason = nullptr);
// As loadImage; the sized variant fits its placeholder into 24 x 24.
QPixmap loadPixmap(const QString& path, const int& maxSize, Qt::AspectRatioMode mode,
                   QString* reason = nullptr);
QPixmap loadPixmap(const QString& path, QString* reason = nullptr);

// JPEG at quality 90, carrying the image's QColorSpace as its ICC profile;
// empty when the image is null or encoding fails.
QByteArray imageToBlob(const QImage& image);
// The program's own blobs (JPEG and PNG it encoded) in sRGB for the screen;
// null when undecodable.
QImage blobToImage(const QByteArray& blob);
// The image in sRGB for the screen: one whose QColorSpace is another is
// converted (a grey or CMYK one into 32-bit RGB); an untagged one is sRGB.
QImage toSrgb(const QImage& image);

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
