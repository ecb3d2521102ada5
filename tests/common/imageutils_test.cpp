/*
 * Writes small pictures to a temporary folder or builds them in memory, passes them through the
 * loaders, blob conversions, tiling and colour transforms of ImageUtils, and checks sizes, pixel
 * colours and refusal texts. Most checks are tables of cases run by one loop, with SCOPED_TRACE or
 * a streamed message naming the case that failed. The file tests share one fixture that owns the
 * folder; a second fixture built on it also lowers Qt's allocation limit for image readers. That
 * limit and the placeholder resource belong to the whole process, so the order in which they are
 * changed and put back matters.
 */
#include "common/imageutils.h"

#include "interlacer/craftedpng.h"
#include "viewdecoder/memorybudget.h"

#include <QBuffer>
#include <QImageReader>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <vector>

// Resources of a static library are registered by name, outside any namespace.
static void registerPlaceholder() { Q_INIT_RESOURCE(commonresources); }
// Taking the resource away is the way a test gets to see the loaders without a placeholder;
// registerPlaceholder() has to follow before the placeholder's size is checked.
static void unregisterPlaceholder() { Q_CLEANUP_RESOURCE(commonresources); }

namespace {
// The placeholder artwork is 256 x 192.
constexpr QSize placeholderSize(256, 192);

// QImage::fill() takes a raw pixel value here, which equals the colour only in the 32-bit formats.
// Callers that need RGB888 or an indexed image fill in RGB32 first and convert afterwards.
QImage filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// One pixel is enough for the colour transforms, as their result is read at 0, 0.
QImage pixel(QRgb colour) { return filled(1, 1, colour); }

// For formats without alpha, QImage::pixel() reports an alpha of 255, so results compare directly
// with qRgb() values.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }

// Gives each test a folder of its own, so names such as small.png or fits.png cannot meet files of
// another test. The folder and its contents go when the fixture is destroyed.
class ImageUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Uses EXPECT and not ASSERT because GoogleTest's ASSERT macros can only return from void
    // functions. After a failed save the path is still returned, and the caller's own checks fail
    // as well.
    QString write(const QString& name, const QImage& image, const char* format) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Stores bytes exactly as given, for files no image writer would produce: cut short, of a
    // foreign format, or with a crafted header. The file is closed on return, so its content is
    // complete when a loader opens it.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};
} // namespace

// The limit only ever shrinks a picture: 400 x 300 with a limit of 1000 stays 400 x 300, even when
// the aspect ratio may be ignored.
TEST_F(ImageUtilsFiles, LoadWithSizeLimit) {
    const QString photo = write("photo.jpg", filled(400, 300, qRgb(200, 40, 40)), "jpg");
    const QString small = write("small.png", filled(100, 50, qRgb(0, 0, 255)), "png");
    struct Case {
        QString path;
        int maxSize;
        Qt::AspectRatioMode mode;
        QSize expected;
    };
    // Sizes are truncated, and no side falls below one pixel. Expanding 400 x 300 to cover 200
    // gives 200 * 400 / 300 = 266 by 200; a 100 x 50 picture held to 1 would be half a pixel high
    // and becomes 1 x 1, as does the limit of 0.
    const Case cases[] = {
        {photo, 200, Qt::KeepAspectRatio, {200, 150}},
        {photo, 400, Qt::KeepAspectRatio, {400, 300}},
        {photo, 1000, Qt::IgnoreAspectRatio, {400, 300}},
        {photo, 24, Qt::IgnoreAspectRatio, {24, 24}},
        {photo, 200, Qt::KeepAspectRatioByExpanding, {266, 200}},
        {photo, 0, Qt::KeepAspectRatio, {1, 1}},
        {small, 2000, Qt::KeepAspectRatio, {100, 50}},
        {small, 10, Qt::KeepAspectRatio, {10, 5}},
        {small, 1, Qt::KeepAspectRatio, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.path.toStdString() << " max " << c.maxSize << " mode " << c.mode);
        const QImage image = ImageUtils::loadImage(c.path, c.maxSize, c.mode);
        EXPECT_EQ(image.size(), c.expected);
        EXPECT_EQ(ImageUtils::loadPixmap(c.path, c.maxSize, c.mode).size(), c.expected);
    }
    const QImage whole = ImageUtils::loadImage(photo);
    EXPECT_EQ(whole.size(), QSize(400, 300));
    // JPEG is lossy, so the red of 200 may come back a few steps off; the PNG cases need no such
    // margin as only their size is checked.
    EXPECT_NEAR(qRed(at(whole, 200, 150)), 200, 4);
    EXPECT_EQ(ImageUtils::loadPixmap(small).size(), QSize(100, 50));
}

TEST_F(ImageUtilsFiles, FilesThatGiveNoPictureGiveThePlaceholderAndTellWhy) {
    // The header tells the size, but the pixel data is cut short.
    QByteArray jpeg;
    {
        // The buffer lives in a block of its own, so it is closed and the array complete before
        // the array is cut in half.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        filled(40, 30, qRgb(10, 200, 30)).save(&buffer, "JPG");
    }
    const QString truncated = writeBytes("truncated.jpg", jpeg.left(jpeg.size() / 2));
    // A whole PPM picture under a .png name: 40 * 30 * 3 = 3600 bytes of pixels follow the header.
    // It must be refused for its format, which shows that the loaders judge neither by the
    // extension nor by what else could be decoded.
    const QString foreign =
        writeBytes("picture.ppm.png", QByteArray("P6\n40 30\n255\n") + QByteArray(3600, 'x'));
    const QString garbage = writeBytes("garbage.png", "not an image at all");
    const QString missing = m_dir.filePath("missing.png");
    const QString folder = m_dir.path();

    // Without the placeholder resource the placeholder is a null image.
    unregisterPlaceholder();
    EXPECT_TRUE(ImageUtils::loadImage(missing, 80, Qt::IgnoreAspectRatio).isNull());
    EXPECT_TRUE(ImageUtils::loadImage(missing).isNull());
    EXPECT_TRUE(ImageUtils::loadPixmap(missing, 80, Qt::KeepAspectRatio).isNull());

    // From here on the placeholder stays registered, also for tests that run later in the same
    // process.
    registerPlaceholder();
    struct Case {
        const char* what;
        QString path;
        QString reason;
    };
    // The reasons are compared word for word, so rewording a message in the loader, or a different
    // text from the JPEG library for the truncated file, fails this table.
    const Case unreadable[] = {
        {"missing", missing, "cannot open the file: No such file or directory"},
        {"folder", folder, "it is a directory, not a regular file"},
        {"garbage", garbage, "it is not a JPEG, PNG or TIFF file"},
        {"other format", foreign, "it is not a JPEG, PNG or TIFF file"},
        {"truncated", truncated, "it is damaged or truncated: Premature end of JPEG file"},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.what);
        QString reason;
        // The 256 x 192 artwork is 4:3, so a limit of 80 gives 80 x 60. The reason is filled in
        // although a picture is returned: the size alone does not tell a caller that loading
        // failed.
        EXPECT_EQ(ImageUtils::loadImage(c.path, 80, Qt::KeepAspectRatio, &reason).size(), QSize(80, 60));
        EXPECT_EQ(reason, c.reason);
        // Emptied so that the next check cannot pass on the text left by loadImage().
        reason.clear();
        EXPECT_TRUE(ImageUtils::readImage(c.path, &reason).isNull());
        EXPECT_EQ(reason, c.reason);
        // The placeholder keeps its aspect ratio whatever mode was asked for.
        EXPECT_EQ(ImageUtils::loadImage(c.path, 80, Qt::IgnoreAspectRatio).size(), QSize(80, 60));
        // True expansion to 32 would give 42 x 32; 32 x 24 shows that the placeholder is fitted
        // inside the limit instead.
        EXPECT_EQ(ImageUtils::loadImage(c.path, 32, Qt::KeepAspectRatioByExpanding).size(), QSize(32, 24));
        EXPECT_EQ(ImageUtils::loadImage(c.path).size(), placeholderSize);
        // With a limit, loadPixmap() gives a smaller placeholder than loadImage() does: 24 x 18
        // for the same limit of 80. Without a limit both give the full artwork.
        EXPECT_EQ(ImageUtils::loadPixmap(c.path, 80, Qt::KeepAspectRatio).size(), QSize(24, 18));
        EXPECT_EQ(ImageUtils::loadPixmap(c.path).size(), placeholderSize);
    }
}

namespace {
// Qt's readers refuse every picture above their allocation limit; lowered to
// 1 MB, a 1200 x 900 view stands for the photographs that pass 256 MB. Qt's
// TIFF writer, too, keeps to the limit: files are written before it is lowered.
class ImageUtilsAboveReaderLimit : public ImageUtilsFiles {
protected:
    // The base SetUp() checks the folder first. The limit is noted before a test can lower it, so
    // m_limit holds the value the process had.
    void SetUp() override {
        ImageUtilsFiles::SetUp();
        m_limit = QImageReader::allocationLimit();
    }
    // The limit is a static setting of QImageReader; left at 1 MB it would make Qt's readers
    // refuse larger pictures in the tests that follow. TearDown() also runs after a failed ASSERT.
    void TearDown() override { QImageReader::setAllocationLimit(m_limit); }
    void lowerLimit() { QImageReader::setAllocationLimit(1); }
    void restoreLimit() { QImageReader::setAllocationLimit(m_limit); }

    // Four quadrants of their own colour.
    static QImage quadrants(QImage::Format format, int alpha) {
        // A painter cannot draw on an indexed image, so that case is painted in RGB32 and
        // converted at the end.
        QImage image(1200, 900, format == QImage::Format_Indexed8 ? QImage::Format_RGB32 : format);
        QPainter painter(&image);
        // Source mode stores colour and alpha as they are. The default mode would blend the
        // half-transparent colours with the image's memory, which is not initialised at this
        // point.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 600, 450, QColor(200, 30, 10, alpha));
        painter.fillRect(600, 0, 600, 450, QColor(20, 190, 40, alpha));
        painter.fillRect(0, 450, 600, 450, QColor(10, 40, 220, alpha));
        painter.fillRect(600, 450, 600, 450, QColor(250, 250, 250, alpha));
        // The painter has to let go of the image before it is converted or returned.
        painter.end();
        return format == QImage::Format_Indexed8 ? image.convertToFormat(format) : image;
    }

    int m_limit = 0;
};

// Compares the middle of each quadrant by relative position, so a thumbnail can be held against
// the full picture: 0.25, 0.25 is pixel 20, 15 of an 80 x 60 image and pixel 300, 225 of the 1200
// x 900 source. Away from the quadrant borders, smoothing by the scaler does not change the
// colour, and a margin of 3 covers rounding. A swapped row, column or channel order shows as a
// wrong colour.
void expectQuadrants(const QImage& image, const QImage& source) {
    ASSERT_FALSE(image.isNull());
    for (const QPointF& at :
         {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QColor got = image.pixelColor(int(at.x() * image.width()), int(at.y() * image.height()));
        const QColor want = source.pixelColor(int(at.x() * source.width()), int(at.y() * source.height()));
        SCOPED_TRACE(testing::Message() << "at " << at.x() << ", " << at.y());
        EXPECT_NEAR(got.red(), want.red(), 3);
        EXPECT_NEAR(got.green(), want.green(), 3);
        EXPECT_NEAR(got.blue(), want.blue(), 3);
        // Alpha is dropped, as the print drops it: the colour under it shows.
        EXPECT_EQ(got.alpha(), 255);
    }
}
} // namespace

// Runs every format through the sized and the unsized loaders with the limit lowered. At 32 bits a
// pixel the view needs 1200 * 900 * 4 = 4.32 million bytes, well above 1 MB.
TEST_F(ImageUtilsAboveReaderLimit, PngAndTiffViewsAreDecodedAtEverySize) {
    struct Case {
        const char* name;
        QImage::Format format;
        int alpha;
        const char* writer;
    };
    const Case cases[] = {
        {"rgb.png", QImage::Format_RGB32, 255, "png"},
        {"alpha.png", QImage::Format_ARGB32, 128, "png"},
        {"indexed.png", QImage::Format_Indexed8, 255, "png"},
        {"grey16.png", QImage::Format_Grayscale16, 255, "png"},
        {"rgb.tif", QImage::Format_RGB32, 255, "tiff"},
        {"alpha.tif", QImage::Format_ARGB32, 128, "tiff"},
        {"grey.tif", QImage::Format_Grayscale8, 255, "tiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left the limit lowered, and this round has to write its file first.
        restoreLimit();
        const QImage source = quadrants(c.format, c.alpha);
        const QString path = write(c.name, source, c.writer);
        lowerLimit();
        // Both sides of the scaling are covered: 2000 is above the picture and leaves it at 1200 x
        // 900, while expanding to 60 makes the short side 60 and the long one 60 * 1200 / 900 =
        // 80.
        const struct {
            int maxSize;
            Qt::AspectRatioMode mode;
            QSize size;
        } sizes[] = {{80, Qt::KeepAspectRatio, {80, 60}},
                     {2000, Qt::KeepAspectRatio, {1200, 900}},
                     {60, Qt::KeepAspectRatioByExpanding, {80, 60}},
                     {24, Qt::IgnoreAspectRatio, {24, 24}}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.maxSize);
            const QImage image = ImageUtils::loadImage(path, size.maxSize, size.mode);
            EXPECT_EQ(image.size(), size.size);
            expectQuadrants(image, source);
            EXPECT_EQ(ImageUtils::loadPixmap(path, size.maxSize, size.mode).size(), size.size);
        }
        expectQuadrants(ImageUtils::loadImage(path), source);
        expectQuadrants(ImageUtils::readImage(path), source);
        EXPECT_EQ(ImageUtils::loadPixmap(path).size(), source.size());
        // An empty text means that the size is no obstacle; the lowered Qt limit must not count as
        // one.
        EXPECT_EQ(ImageUtils::sizeRefusal(path), QString());
    }
}

// Qt writes strips only; tiles (64 x 64, the right and bottom ones partly
// outside the picture) are written through the TIFF library.
TEST_F(ImageUtilsAboveReaderLimit, TiledTiffIsReadRowOfTilesByRowOfTiles) {
    // Neither side is a multiple of 64, so the edge tiles are only partly used: of the last
    // column, starting at 576, 24 pixels count, and of the last row, starting at 448, 52.
    const QImage source = quadrants(QImage::Format_RGB32, 255).scaled(600, 500);
    const QString path = m_dir.filePath("tiled.tif");
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 600);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 500);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 64);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 64);
    // One buffer serves all tiles: 64 * 64 pixels of three bytes, 12288 in all. Each pass of the
    // loops below overwrites it completely, so nothing of the previous tile remains.
    std::vector<std::uint8_t> tile(64 * 64 * 3);
    for (int ty = 0; ty < 500; ty += 64) {
        for (int tx = 0; tx < 600; tx += 64) {
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Positions outside the picture are written as zero; asking the source for
                    // them would be an invalid read. A reader that let this padding into the
                    // picture would fail the exact comparison below.
                    const QRgb pixel = tx + x < 600 && ty + y < 500 ? source.pixel(tx + x, ty + y) : 0;
                    std::uint8_t* out = tile.data() + (y * 64 + x) * 3;
                    out[0] = std::uint8_t(qRed(pixel));
                    out[1] = std::uint8_t(qGreen(pixel));
                    out[2] = std::uint8_t(qBlue(pixel));
                }
            ASSERT_GE(TIFFWriteTile(tiff, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0), 0);
        }
    }
    // Closing writes out the TIFF directory, without which the file cannot be read, so it has to
    // come before the first load.
    TIFFClose(tiff);
    lowerLimit();
    const QImage whole = ImageUtils::loadImage(path);
    ASSERT_EQ(whole.size(), QSize(600, 500));
    // The tiles are stored without compression, so the values must match exactly. QImage compares
    // formats too, hence the conversion to the source's RGB32.
    EXPECT_EQ(whole.convertToFormat(QImage::Format_RGB32), source);
    const QImage thumbnail = ImageUtils::loadImage(path, 80, Qt::KeepAspectRatio);
    // 80 * 500 / 600 is 66.67, truncated to 66.
    EXPECT_EQ(thumbnail.size(), QSize(80, 66));
    expectQuadrants(thumbnail, source);
}

// A picture whose declared size exceeds the memory budget is refused: 300000 * 300000 pixels at 4
// bytes are 360000 million bytes, the 360000 MB of the message. The budget depends on the machine,
// so its figure is computed here in the same units of 1e6 bytes without decimals.
TEST_F(ImageUtilsFiles, FullSizeReadsAboveTheBudgetAreRefusedWithTheReason) {
    const QString huge = writeBytes("huge.png", craftedpng::bytes(300000, 300000));
    const QString fits = write("fits.png", filled(40, 30, qRgb(1, 2, 3)), "png");
    const QString megabytes = QString::number(double(MemoryBudget::bytes()) / 1e6, 'f', 0);
    EXPECT_EQ(ImageUtils::sizeRefusal(huge),
              "it declares 300000 x 300000 pixels, which need 360000 MB, more than the " + megabytes +
                  " MB that views may use (three quarters of this machine's memory)");
    EXPECT_TRUE(ImageUtils::readImage(huge).isNull());
    // A refused size gives a null image here, not the placeholder expected above for files that
    // cannot be read.
    EXPECT_TRUE(ImageUtils::loadImage(huge).isNull());
    EXPECT_TRUE(ImageUtils::loadPixmap(huge).isNull());
    EXPECT_EQ(ImageUtils::sizeRefusal(fits), QString());
    // No refusal does not mean that the file can be read: a missing file has no size to object to,
    // and only readImage() shows the failure.
    EXPECT_EQ(ImageUtils::sizeRefusal(m_dir.filePath("missing.png")), QString());
    EXPECT_EQ(ImageUtils::readImage(fits).size(), QSize(40, 30));
    EXPECT_TRUE(ImageUtils::readImage(m_dir.filePath("missing.png")).isNull());
}

// FF D8 are the bytes every JPEG stream starts with. JPEG has no alpha channel, so the ARGB32
// image comes back opaque, and its colours only nearly.
TEST(ImageUtilsTest, BlobsRoundTrip) {
    const QImage image = filled(30, 20, qRgb(10, 200, 60), QImage::Format_ARGB32);
    const QByteArray blob = ImageUtils::imageToBlob(image);
    ASSERT_TRUE(blob.startsWith("\xFF\xD8")) << "JPEG data expected";
    const QImage decoded = ImageUtils::blobToImage(blob);
    EXPECT_EQ(decoded.size(), image.size());
    EXPECT_FALSE(decoded.hasAlphaChannel());
    EXPECT_NEAR(qGreen(at(decoded, 15, 10)), 200, 4);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "png"));
    // blobToImage() takes PNG data as well, and as PNG is lossless the pixel must match exactly.
    EXPECT_EQ(ImageUtils::blobToImage(png).pixel(3, 3), image.pixel(3, 3));

    // Null and undecodable input give an empty result in either direction.
    EXPECT_TRUE(ImageUtils::imageToBlob(QImage()).isEmpty());
    EXPECT_TRUE(ImageUtils::blobToImage(QByteArray()).isNull());
    EXPECT_TRUE(ImageUtils::blobToImage("garbage").isNull());
}

// The result keeps the size of the source, and each tile holds the whole source scaled down. A 300
// x 200 source in 2 rows and 3 columns gives tiles of 100 x 100, each red on its left half and
// blue on its right.
TEST(ImageUtilsTest, DuplicateTilesScaledCopies) {
    const QRgb leftColour = qRgb(255, 0, 0);
    const QRgb rightColour = qRgb(0, 0, 255);
    const QRgb black = qRgb(0, 0, 0);
    struct Case {
        const char* what;
        int width;
        QImage::Format format;
        int rows, cols;
        QImage::Format resultFormat;
    };
    // Formats a painter cannot draw on give a 32-bit result.
    const Case cases[] = {
        {"exact", 300, QImage::Format_RGB32, 2, 3, QImage::Format_RGB32},
        {"remainder column", 301, QImage::Format_RGB32, 2, 3, QImage::Format_RGB32},
        {"indexed input", 300, QImage::Format_Indexed8, 2, 3, QImage::Format_RGB32},
        {"CMYK input", 300, QImage::Format_CMYK8888, 2, 3, QImage::Format_RGB32},
        {"single copy", 300, QImage::Format_RGB32, 1, 1, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left half red, right half blue, so each tile shows where its copy lies.
        QImage source = filled(c.width, 200, rightColour);
        // The temporary painter ends with this statement, so the image is free to be converted on
        // the next lines.
        QPainter(&source).fillRect(0, 0, c.width / 2, 200, leftColour);
        if (c.format != source.format())
            source = source.convertToFormat(c.format);
        const QImage result = ImageUtils::duplicate(source, c.rows, c.cols);
        ASSERT_EQ(result.size(), source.size());
        EXPECT_EQ(result.format(), c.resultFormat);
        const int tileWidth = c.width / c.cols;
        const int tileHeight = 200 / c.rows;
        for (int r = 0; r < c.rows; ++r) {
            for (int col = 0; col < c.cols; ++col) {
                const int x = col * tileWidth;
                const int y = r * tileHeight + tileHeight / 2;
                // Sampled at a quarter and three quarters of the tile, at 25 and 75 of 100 pixels,
                // clear of the blended seam between the halves and of the tile's edges.
                EXPECT_EQ(at(result, x + tileWidth / 4, y), leftColour) << r << "," << col;
                EXPECT_EQ(at(result, x + 3 * tileWidth / 4, y), rightColour) << r << "," << col;
            }
        }
        // 301 / 3 gives tiles 100 wide, which leaves column 300 uncovered; it must be black and
        // not hold uninitialised memory.
        if (c.width % c.cols != 0) {
            EXPECT_EQ(at(result, c.width - 1, 100), black);
        }
    }
}

// Counts of zero or less give no tiles, and neither do counts above the pixels available: 31
// columns in a width of 30, or 21 rows in a height of 20, make a tile size of 0. The result then
// keeps its size and is cleared, to black without alpha and to transparent with it.
TEST(ImageUtilsTest, DuplicateWithoutTilesLeavesClearedImage) {
    const QImage opaque = filled(30, 20, qRgb(9, 9, 9));
    const QImage alpha = filled(30, 20, qRgba(9, 9, 9, 255), QImage::Format_ARGB32);
    struct Case {
        const QImage* image;
        int rows, cols;
        QRgb expected;
    };
    const Case cases[] = {{&opaque, 0, 3, qRgb(0, 0, 0)},
                          {&opaque, 2, -1, qRgb(0, 0, 0)},
                          {&opaque, 1, 31, qRgb(0, 0, 0)},
                          {&alpha, 0, 0, qRgba(0, 0, 0, 0)},
                          {&alpha, 21, 1, qRgba(0, 0, 0, 0)}};
    for (const Case& c : cases) {
        const QImage result = ImageUtils::duplicate(*c.image, c.rows, c.cols);
        ASSERT_EQ(result.size(), c.image->size());
        // Every pixel is checked, since memory left uninitialised might look cleared at a few
        // places.
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                ASSERT_EQ(at(result, x, y), c.expected) << c.rows << "x" << c.cols << " at " << x << "," << y;
    }
    EXPECT_TRUE(ImageUtils::duplicate(QImage(), 2, 2).isNull());
}

TEST(ImageUtilsTest, SingleImageTransforms) {
    using Fn = QImage (*)(const QImage&);
    struct Case {
        const char* what;
        Fn fn;
        QRgb input;
        QRgb expected;
    };
    // Luminosity weighs the channels unequally, so full blue alone gives just 17, but equal
    // channels must come back unchanged: 128 stays 128 and white stays 255.
    const Case cases[] = {
        {"red", ImageUtils::red, qRgb(10, 20, 30), qRgb(10, 0, 0)},
        {"cyan", ImageUtils::cyan, qRgb(10, 20, 30), qRgb(0, 20, 30)},
        {"luminosity of white", ImageUtils::luminosity, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {"luminosity", ImageUtils::luminosity, qRgb(10, 20, 30), qRgb(18, 18, 18)},
        {"luminosity of grey", ImageUtils::luminosity, qRgb(128, 128, 128), qRgb(128, 128, 128)},
        {"luminosity of blue", ImageUtils::luminosity, qRgb(0, 0, 255), qRgb(17, 17, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage input = pixel(c.input);
        const QImage result = c.fn(input);
        EXPECT_EQ(result.format(), QImage::Format_RGB32);
        EXPECT_EQ(at(result, 0, 0), c.expected);
        // QImage shares its pixels between copies, so a transform that wrote without detaching
        // would change the caller's image too.
        EXPECT_EQ(at(input, 0, 0), c.input);
    }
    // Other formats are read through a 32-bit copy; the input stays as it was.
    const QImage rgb888 = filled(3, 2, qRgb(10, 20, 30)).convertToFormat(QImage::Format_RGB888);
    const QImage redOnly = ImageUtils::red(rgb888);
    EXPECT_EQ(rgb888.format(), QImage::Format_RGB888);
    EXPECT_EQ(redOnly.size(), QSize(3, 2));
    EXPECT_EQ(at(redOnly, 2, 1), qRgb(10, 0, 0));
    EXPECT_EQ(at(rgb888, 2, 1), qRgb(10, 20, 30));
    EXPECT_TRUE(ImageUtils::luminosity(QImage()).isNull());
}

TEST(ImageUtilsTest, TwoImageTransforms) {
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // The lambdas fix the weight, so that mix() fits the same table as the anaglyphs. The weights
    // 3.0 and NaN lie outside the range of 0 to 1.
    const auto mixHalf = [](const QImage& a, const QImage& b) { return ImageUtils::mix(a, b, 0.5); };
    const auto mixQuarter = [](const QImage& a, const QImage& b) { return ImageUtils::mix(a, b, 0.25); };
    const auto mixTooMuch = [](const QImage& a, const QImage& b) { return ImageUtils::mix(a, b, 3.0); };
    const auto mixNaN = [](const QImage& a, const QImage& b) { return ImageUtils::mix(a, b, std::nan("")); };
    using Fn = std::function<QImage(const QImage&, const QImage&)>;
    struct Case {
        const char* what;
        Fn fn;
        QRgb left, right, expected;
    };
    // The weight is the share of the right image: at 0.25, red is 100 * 0.75 + 200 * 0.25 = 125.
    // Fractions are cut, so half of 255 gives 127. The grey anaglyph puts the left luminosity, 18
    // for 10, 20, 30, in red and the right one in green and blue.
    const Case cases[] = {
        {"color keeps left red, right green and blue", ImageUtils::colorAnaglyph, qRgb(11, 22, 33),
         qRgb(44, 55, 66), qRgb(11, 55, 66)},
        {"balanced white", ImageUtils::balancedAnaglyph, white, white, qRgb(254, 255, 255)},
        {"balanced black", ImageUtils::balancedAnaglyph, black, black, black},
        {"balanced red left", ImageUtils::balancedAnaglyph, qRgb(255, 0, 0), black, qRgb(116, 0, 0)},
        {"balanced clamps below zero", ImageUtils::balancedAnaglyph, black, qRgb(255, 0, 0), qRgb(0, 96, 0)},
        {"balanced clamps above 255", ImageUtils::balancedAnaglyph, black, qRgb(0, 0, 255), qRgb(0, 0, 255)},
        {"gray", ImageUtils::grayAnaglyph, white, black, qRgb(255, 0, 0)},
        {"gray luminosities", ImageUtils::grayAnaglyph, qRgb(10, 20, 30), white, qRgb(18, 255, 255)},
        {"mix truncates", mixHalf, white, black, qRgb(127, 127, 127)},
        {"mix weight", mixQuarter, qRgb(100, 0, 200), qRgb(200, 100, 0), qRgb(125, 25, 150)},
        {"mix weight held to one", mixTooMuch, white, black, black},
        {"mix NaN weight counts as zero", mixNaN, white, black, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage result = c.fn(pixel(c.left), pixel(c.right));
        EXPECT_EQ(result.format(), QImage::Format_RGB32);
        EXPECT_EQ(at(result, 0, 0), c.expected);
    }
}

TEST(ImageUtilsTest, TwoImageTransformFormatsAndSizes) {
    // Pixels pair up by position; non-32-bit inputs are converted first.
    QImage left = filled(2, 2, qRgb(0, 0, 0)).convertToFormat(QImage::Format_RGB888);
    left.setPixel(1, 0, qRgb(200, 0, 0));
    // The larger right image is allowed: the result takes the size of the left, and the surplus
    // row and column are ignored.
    QImage right = filled(3, 3, qRgb(0, 0, 0), QImage::Format_ARGB32);
    right.setPixel(1, 0, qRgba(0, 100, 50, 255));
    const QImage result = ImageUtils::colorAnaglyph(left, right);
    EXPECT_EQ(result.size(), QSize(2, 2));
    EXPECT_EQ(at(result, 1, 0), qRgb(200, 100, 50));
    EXPECT_EQ(at(result, 0, 1), qRgb(0, 0, 0));

    // A second image smaller than the first cannot be read safely.
    EXPECT_TRUE(ImageUtils::colorAnaglyph(right, left).isNull());
    // Width and height are judged separately: 3 x 5 has more pixels than 4 x 1 but is narrower, so
    // it is refused.
    EXPECT_TRUE(ImageUtils::mix(filled(4, 1, 0), filled(3, 5, 0), 0.5).isNull());
}
