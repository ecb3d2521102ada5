#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Decodes PNG and TIFF files a few rows at a time and reduces them on the way,
// so that memory holds the result and a band of rows, never the whole picture
// when a smaller one is asked for. Reentrant.
class StreamedImageReader {
public:
    // The picture fitted exactly into target (each side held to 1 .. the
    // file's own). Nothing when the file is neither PNG nor TIFF, or an
    // interlaced PNG, which another decoder has to read; a null image when
    // decoding fails.
    static std::optional<QImage> read(const QString& path, QSize target);

private:
    static std::optional<QImage> readPng(const QString& path, QSize target);
    static QImage readTiff(const QString& path, QSize target);
};
