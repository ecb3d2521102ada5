#pragma once

#include "interlacer/color.h"
#include "interlacer/pngwriter.h"

#include "common/math/window.h"
#include "common/statuscontroller.h"
#include "viewdecoder/colour/colourprofile.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace Magick {
class Image;
}

// Raster image over one image-library image (16-bit channels). Subclasses that
// compute their pixels override the size and pixel operations and leave the
// owned image empty. Not locked: one thread at a time, and hot loops go through
// readPixels and writePixels, which move whole blocks of rows per library call.
// No operation throws; failures are logged and kept in errorString.
class Image {
    Q_DECLARE_TR_FUNCTIONS(Image)
public:
    // Quality used for PNG encoding unless changed: the tens digit is the
    // zlib level, the units digit the row filter (0 none, 1 sub, 2 up,
    // 3 average, 4 Paeth, 5 to 9 the best of them row by row). Level 1 with
    // the Up filter: measured on interlaced prints with bench/interlacer, a
    // stretched print repeats rows, which Up turns into zeros, and the
    // interlaced columns keep the views' vertical coherence.
    static constexpr unsigned char DefaultQuality = 12;

    struct SaveOptions {
        // Rows of the file: 0 keeps the image's height; another height
        // stretches the image to it row by row as it is written, as scale
        // would, without a second image.
        unsigned int height = 0;
        // Threads that encode; below 1 means the ideal thread count.
        int threads = 0;
        // Called once every row has been read, before the file is synced.
        std::function<void()> rowsRead;
        // The colour space of the pixels, which the file carries as its ICC
        // profile unless it is sRGB.
        ColourProfile profile;
    };

    Image();
    Image(unsigned int width, unsigned int height, double xResolution, double yResolution);
    Image(unsigned int width, unsigned int height);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    virtual ~Image();

    virtual unsigned int getWidth() const;
    virtual unsigned int getHeight() const;
    virtual Color getColor(unsigned int x, unsigned int y) const;
    virtual void setColor(unsigned int x, unsigned int y, const Color& color);

    // Rows y .. y + rows - 1 across the full width as interleaved RGB quanta
    // (three per pixel). Computed images answer from getColor unless they
    // have a faster way.
    virtual bool readPixels(unsigned int y, unsigned int rows, std::uint16_t* rgb) const;
    // Writes a block of interleaved RGB quanta, rowStride quanta apart, into
    // the window; the parts of the window outside the image are dropped.
    virtual bool writePixels(const Window<unsigned int>& window, const std::uint16_t* rgb,
                             std::size_t rowStride);

    void setColor(const Color& color);
    void setColor(const Window<unsigned int>& window, const Color& color);
    void rotate(double degrees);
    void composite(const Image& source, unsigned int x, unsigned int y);
    void scale(unsigned int width, unsigned int height, std::shared_ptr<StatusController> controller);
    // Places the first row of source at (x, y) and repeats it down the next
    // rows: what compositing source scaled to that height gives, without the
    // scaled image. With a controller it reports "Scaling image" per block
    // of rows and stops when interrupted (wasInterrupted, result false).
    bool compositeStretched(const Image& source, unsigned int x, unsigned int y, unsigned int rows,
                            std::shared_ptr<StatusController> controller);
    void annotate(const QString& text, unsigned int x, unsigned int y, unsigned int width,
                  unsigned int height);
    // Draws the text as annotate does in the box whose top-left corner is
    // (x, y), which may lie outside the image: an image holding only the part
    // of the box around the text gets the same pixels there.
    void annotateAt(const QString& text, int x, int y, unsigned int width, unsigned int height);
    // Width in pixels that annotate gives the text with the current font and size.
    double textWidth(const QString& text) const;
    void setFont(const QString& font);
    void setFontSize(unsigned int points);
    void setDepth(unsigned char bits);
    void setCompression(unsigned char quality);
    void setResolution(double x, double y);
    virtual double getXResolution() const;
    virtual double getYResolution() const;

    // Decodes a view file with the view decoder (upright, in the colours of
    // into, refused before its pixels are allocated when the memory budget
    // cannot hold them). errorString then says why, without the path.
    bool load(const QString& path, const ColourProfile& into = {});
    // Encodes 8-bit RGB PNG (whatever the suffix) on several threads and
    // replaces the file only when the whole image was written, through a
    // temporary file beside it. Reports "Saving image" (and "Scaling image"
    // when it stretches); an interrupt leaves the target untouched.
    bool save(const QString& path, std::shared_ptr<StatusController> controller);
    bool save(const QString& path, std::shared_ptr<StatusController> controller, const SaveOptions& options);
    // Where the time of the last save went.
    PngWriter::Timings saveTimings() const { return m_saveTimings; }

    // Why the last failing operation failed; empty after success.
    QString errorString() const { return m_errorString; }
    // True when the last save or scale stopped because its controller was interrupted.
    bool wasInterrupted() const { return m_interrupted; }

    // "default.ttf" in the program's resource folder, beside the program, in
    // the installed data folder or in the build's, else the system's DejaVu
    // Sans, else "helvetica".
    static QString defaultFont();

protected:
    // Chooses the image-library settings of a new image without its pixels,
    // for subclasses that keep pixels of their own.
    struct WithoutPixels {};
    explicit Image(WithoutPixels);

    bool hasPixels() const;
    // Rows y .. y + rows - 1 for saving; called from several threads at once.
    virtual bool readRows(unsigned int y, unsigned int rows, std::uint16_t* rgb) const;

private:
    void create(unsigned int width, unsigned int height, double xResolution, double yResolution);
    void fail(const QString& reason);

    std::unique_ptr<Magick::Image> m_image;
    PngWriter::Timings m_saveTimings;
    QString m_errorString;
    bool m_interrupted = false;
};
