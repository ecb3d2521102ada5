/*
 * Writes PNG files from generated rows and reads them back with libpng, Qt and GraphicsMagick, so
 * that an error would have to escape several decoders. A test sets up a writer, hands write() a
 * function that supplies rows on request, and compares the decoded pixels, resolution and colour
 * profile with what went in. Other tests follow the order of a write: all rows are read, the
 * rows-read callback runs, and then the target file is replaced. A write that fails or is
 * interrupted must leave the earlier file as it was.
 */
#include "interlacer/pngwriter.h"

#include "interlacer/canvas.h"
#include "interlacer/imagelibrary.h"

#include "workerrun.h"
#include "support/colourcharts.h"

#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Photograph-like rows with stretches of repeated rows, so that every filter
// has work and Up meets zero rows.
std::vector<std::uint8_t> pattern(unsigned int width, unsigned int height) {
    // The size is computed as size_t from the first factor on, so a large image does not overflow
    // 32 bits.
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (unsigned int y = 0; y < height; ++y) {
        // Rounding down to a multiple of three makes rows 0 to 2 equal, then 3 to 5, and so on.
        // Bands of 7 or 4 rows therefore begin within a group of equal rows: row 7 lies in 6 to 8,
        // row 4 in 3 to 5.
        const unsigned int source = y / 3 * 3;
        for (unsigned int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 7 + source * 3);
            p[1] = std::uint8_t((x * x + source) % 251);
            p[2] = std::uint8_t((x ^ source) * 13);
        }
    }
    return rgb;
}

// The function returned refers to the pixels without copying them, so the vector must outlive the
// write. It only reads them, which lets several threads call it at once. The output must have room
// for count rows of width * 3 bytes.
PngWriter::RowSource sourceOf(const std::vector<std::uint8_t>& rgb, unsigned int width) {
    return [&rgb, width](unsigned int first, unsigned int count, std::uint8_t* out) {
        std::copy_n(rgb.data() + std::size_t(first) * width * 3, std::size_t(count) * width * 3, out);
        return true;
    };
}

struct Decoded {
    unsigned int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    QByteArray iccName, icc; // of the iCCP chunk before the pixels
};

// Through libpng's reading functions, row by row, with the pHYs and iCCP chunks.
Decoded decodeWithLibpng(const QByteArray& file) {
    Decoded result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Reader {
        const QByteArray& bytes;
        qsizetype at = 0;
    } reader{file};
    // With no error handler given, libpng jumps back here on an error, including the one raised by
    // the read callback below. The caller then gets an empty result of 0 x 0 pixels, which fails
    // its comparisons.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Decoded{};
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, size_t length) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        // png_error does not return, so a file that ends too early is not copied from beyond its
        // last byte.
        if (r->at + qsizetype(length) > r->bytes.size())
            png_error(p, "short file");
        std::memcpy(data, r->bytes.constData() + r->at, length);
        r->at += qsizetype(length);
    });
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    int unit = 0;
    // Without a pHYs chunk the counts are not written and stay 0.
    png_get_pHYs(png, info, &result.xPerMetre, &result.yPerMetre, &unit);
    png_charp name = nullptr;
    int compression = -1;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    // The name and profile point into memory owned by the info structure, so they are copied
    // before it is destroyed.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
        result.iccName = QByteArray(name);
        result.icc = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileSize));
    }
    // No conversions are requested from libpng, so this size holds just for files stored as 8-bit
    // RGB.
    result.rgb.resize(std::size_t(result.width) * result.height * 3);
    for (unsigned int y = 0; y < result.height; ++y)
        png_read_row(png, result.rgb.data() + std::size_t(y) * result.width * 3, nullptr);
    // Reading on to the end chunk means that a file cut off after its last row also takes the
    // error path.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

std::vector<std::uint8_t> decodeWithQt(const QString& path) {
    const QImage image = QImage(path, "PNG").convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> rgb;
    // QImage pads each scan line to a multiple of four bytes, so rows are copied one at a time
    // without the padding. A row of 37 pixels has 111 bytes of colour in a line of 112.
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 3);
    return rgb;
}

std::vector<std::uint8_t> decodeWithGraphicsMagick(const QByteArray& file) {
    Magick::Image image;
    image.read(Magick::Blob(file.constData(), std::size_t(file.size())));
    std::vector<std::uint8_t> rgb(std::size_t(image.columns()) * image.rows() * 3);
    // CharPixel asks for 8-bit samples, whatever depth the library holds them in.
    image.write(0, 0, image.columns(), image.rows(), "RGB", Magick::CharPixel, rgb.data());
    return rgb;
}

class PngWriterTest : public ::testing::Test {
protected:
    // The library is set up before a test uses it. This runs for each test of the fixture, so
    // initialize() has to accept being called again in the same process.
    void SetUp() override { ImageLibrary::initialize(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(PngWriterTest, DecodersReadBackTheRowsAndTheResolution) {
    struct Case {
        const char* name;
        unsigned int width, height;
        int threads;
        unsigned int bandHeight; // 0: the writer's own choice
        PngWriter::Filter filter;
        int level;
        // Unless set, the engine chosen for the level: igzip for 1 to 3, else zlib.
        std::optional<DeflateStream::Engine> engine = std::nullopt;
    };
    // The cases aim at the joins between bands. 25 rows in bands of 8 leave a last band of one
    // row; 120 rows in bands of 7 make 17 full bands and one more row. With the Up filter, the
    // first row of a band needs the last row of the band before it, so a mistake there changes the
    // decoded pixels.
    const Case cases[] = {
        {"one row", 37, 1, 4, 0, PngWriter::Filter::Up, 1},
        {"one pixel", 1, 1, 4, 0, PngWriter::Filter::Paeth, 1},
        {"fewer rows than threads", 13, 3, 8, 1, PngWriter::Filter::Up, 1},
        {"band boundary on the last row", 21, 25, 3, 8, PngWriter::Filter::Sub, 6},
        {"bands of one row", 5, 9, 2, 1, PngWriter::Filter::Average, 1},
        {"width not a multiple of 8, adaptive", 101, 64, 4, 7, PngWriter::Filter::Adaptive, 9},
        {"no filter, stored", 9, 40, 4, 16, PngWriter::Filter::None, 0},
        {"automatic bands", 1203, 301, 6, 0, PngWriter::Filter::Up, 1},
        {"one thread", 64, 50, 1, 0, PngWriter::Filter::Paeth, 3},
        {"zlib at the fast level", 300, 120, 6, 7, PngWriter::Filter::Up, 1, DeflateStream::Engine::Zlib},
        {"igzip without matching", 300, 120, 6, 7, PngWriter::Filter::Up, 0, DeflateStream::Engine::Igzip},
        {"igzip, band boundary inside repeated rows", 700, 200, 5, 4, PngWriter::Filter::Up, 2,
         DeflateStream::Engine::Igzip},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> rgb = pattern(c.width, c.height);
        PngWriter writer(c.width, c.height);
        // Pixels per metre truncated as the image library has always written them.
        writer.setResolution(600.0, 300.5);
        writer.setFilter(c.filter);
        writer.setCompressionLevel(c.level);
        writer.setMaxThreadCount(c.threads);
        writer.setBandHeight(c.bandHeight);
        if (c.engine)
            writer.setDeflateEngine(*c.engine);
        const QString file = path(QString("%1.png").arg(c.name));
        ASSERT_TRUE(writer.write(file, sourceOf(rgb, c.width), nullptr))
            << c.name << writer.errorString().toStdString();

        const QByteArray bytes = workerfiles::read(file);
        const Decoded png = decodeWithLibpng(bytes);
        EXPECT_EQ(png.width, c.width) << c.name;
        EXPECT_EQ(png.height, c.height) << c.name;
        EXPECT_EQ(png.rgb, rgb) << c.name << ": libpng";
        EXPECT_EQ(png.xPerMetre, 23622u) << c.name;
        // 300.5 / 0.0254 is 11830.7, so this value tells truncation from rounding, which would
        // give 11831. 600 / 0.0254 is 23622.05 and comes out the same either way.
        EXPECT_EQ(png.yPerMetre, 11830u) << c.name;
        EXPECT_TRUE(png.icc.isEmpty()) << c.name << ": no profile unless one is given";
        EXPECT_EQ(decodeWithQt(file), rgb) << c.name << ": Qt";
        EXPECT_EQ(decodeWithGraphicsMagick(bytes), rgb) << c.name << ": GraphicsMagick";
    }
}

// A profile goes into an iCCP chunk before the pixels, under its name made
// a keyword that libpng and Qt accept; the pixels stay as they are.
TEST_F(PngWriterTest, AProfileIsCarriedUnderItsNameMadeAKeyword) {
    const QByteArray icc = ColourCharts::profile(ColourCharts::Space::AdobeRgb);
    // A PNG keyword has at most 79 Latin-1 bytes, with no spaces at its ends and no runs of
    // spaces. In the fifth case 78 letters, one space and the q make 80 characters; cutting to 79
    // leaves a space at the end, which goes too, so 78 remain. Characters outside Latin-1 are
    // dropped, and a name made of nothing else falls back to "ICC profile".
    const struct {
        QString name;
        QByteArray keyword;
    } cases[] = {
        {"Adobe RGB (1998)", "Adobe RGB (1998)"},
        {"", "ICC profile"},
        {"  wide   gamut\t\n ", "wide gamut"},
        {QString(100, 'p'), QByteArray(79, 'p')},
        {QString(78, 'p') + "  q", QByteArray(78, 'p')},
        {QString::fromUtf8("Caf\u00e9 \u2713 RGB"), "Caf\xe9 RGB"},
        {QString::fromUtf8("\u2713\u2713"), "ICC profile"},
    };
    const unsigned int width = 20, height = 10;
    const std::vector<std::uint8_t> rgb = pattern(width, height);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PngWriter writer(width, height);
        writer.setResolution(600.0, 600.0);
        writer.setIccProfile(icc, c.name);
        const QString file = path("profile.png");
        ASSERT_TRUE(writer.write(file, sourceOf(rgb, width), nullptr)) << writer.errorString().toStdString();
        const QByteArray bytes = workerfiles::read(file);
        // This checks the order of the chunks; that the profile is there at all follows from the
        // comparisons below.
        EXPECT_LT(bytes.indexOf("iCCP"), bytes.indexOf("IDAT"));
        const Decoded png = decodeWithLibpng(bytes);
        EXPECT_EQ(png.iccName, c.keyword);
        EXPECT_EQ(png.icc, icc);
        EXPECT_EQ(png.rgb, rgb);
        EXPECT_EQ(png.xPerMetre, 23622u);
        const QImage image(file, "PNG");
        EXPECT_EQ(image.colorSpace().iccProfile(), icc);
        // Qt takes the description from the profile itself, so it stays the same in every case,
        // whatever keyword the chunk carries.
        EXPECT_EQ(image.colorSpace().description(), "Adobe RGB (1998)");
    }
}

TEST_F(PngWriterTest, SixteenBitImagesAreSavedAtTheNearestLevels) {
    // Every quantum from 0 to 65535 once, in rows of 4096 pixels cut into
    // bands; a level is 257 quanta, and no quantum lies halfway between two.
    Canvas canvas(4096, 16, 72, 72);
    std::vector<std::uint16_t> quanta(std::size_t(4096) * 16 * 3);
    // 40503 is odd, so multiplying by it modulo 65536 reorders the quanta without repeating one.
    // Each stretch of 65536 samples thus holds every value, and neighbouring samples lie far
    // apart.
    for (std::size_t i = 0; i < quanta.size(); ++i)
        quanta[i] = std::uint16_t(i * 40503 % 65536);
    ASSERT_TRUE(canvas.writePixels(Window<unsigned int>(0, 0, 4096, 16), quanta.data(), 4096 * 3));
    ASSERT_TRUE(canvas.save(path("wide.png"), nullptr, Image::SaveOptions{0, 5}));
    const std::vector<std::uint8_t> decoded = decodeWithGraphicsMagick(workerfiles::read(path("wide.png")));
    ASSERT_EQ(decoded.size(), quanta.size());
    int mismatches = 0;
    // The nearest level changes between 128 and 129 quanta: 128 / 257 is 0.498 and gives 0, 129 /
    // 257 is 0.502 and gives 1. Plain truncation would still give 0 at 129.
    for (std::size_t i = 0; i < quanta.size(); ++i)
        mismatches += decoded[i] != std::lround(quanta[i] / 257.0);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(PngWriterTest, WhatTheRowsAreMadeFromIsLetGoOnceTheLastRowIsReadAndBeforeTheFileIsReplaced) {
    ASSERT_TRUE(workerfiles::write(path("print.png"), "previous"));
    const unsigned int width = 50, height = 300;
    const std::vector<std::uint8_t> rgb = pattern(width, height);
    // The count is atomic because the writer may use up to four threads, and they may ask for rows
    // at the same time.
    std::atomic<unsigned int> served = 0;
    const PngWriter::RowSource good = sourceOf(rgb, width);
    const PngWriter::RowSource source = [&](unsigned int first, unsigned int count, std::uint8_t* out) {
        served += count;
        return good(first, count, out);
    };
    PngWriter writer(width, height);
    writer.setBandHeight(7);
    writer.setMaxThreadCount(4);
    int calls = 0;
    unsigned int servedThen = 0;
    QByteArray targetThen;
    // The callback records the rows served and the target's contents at the moment it runs,
    // because after write() returns the order of events can no longer be seen.
    writer.setRowsRead([&] {
        ++calls;
        servedThen = served;
        targetThen = workerfiles::read(path("print.png"));
    });
    ASSERT_TRUE(writer.write(path("print.png"), source, nullptr));
    EXPECT_EQ(calls, 1);
    // The count is compared with its final value, not with the height. Equality shows that no rows
    // were requested after the callback, even if some had been requested twice.
    EXPECT_EQ(servedThen, served.load());
    // The old contents show that the callback ran before the new file took the target's place.
    EXPECT_EQ(targetThen, "previous");
    EXPECT_EQ(decodeWithLibpng(workerfiles::read(path("print.png"))).rgb, rgb);
}

TEST_F(PngWriterTest, AWriteThatStopsKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        bool sourceFails;
        bool interrupt;
        const char* reason;
    };
    const Case cases[] = {
        {"rows that cannot be made", true, false, "Cannot encode"},
        {"interrupted after the first band", false, true, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(workerfiles::write(path("kept.png"), "previous"));
        const unsigned int width = 64, height = 200;
        const std::vector<std::uint8_t> rgb = pattern(width, height);
        const PngWriter::RowSource good = sourceOf(rgb, width);
        const PngWriter::RowSource source = [&](unsigned int first, unsigned int count, std::uint8_t* out) {
            // Rows from 100 on are refused, so with bands of 10 the failure comes halfway through
            // the image, after earlier bands could be encoded.
            return !(c.sourceFails && first >= 100) && good(first, count, out);
        };
        auto controller = std::make_shared<StatusController>();
        if (c.interrupt) {
            // The interrupt is raised from within the status signal, while the write is under way.
            // The controller is captured by reference, because a shared pointer held by its own
            // connection would keep it alive for good.
            QObject::connect(controller.get(), &StatusController::status, [&controller](const Status& s) {
                if (s.getMessage() == "Saving image")
                    controller->interrupt();
            });
        }
        PngWriter writer(width, height);
        writer.setBandHeight(10);
        writer.setMaxThreadCount(3);
        bool rowsRead = false;
        writer.setRowsRead([&rowsRead] { rowsRead = true; });
        EXPECT_FALSE(writer.write(path("kept.png"), source, controller)) << c.name;
        // The callback promises that the source is no longer needed, so it must not run when the
        // write stops early.
        EXPECT_FALSE(rowsRead) << c.name << ": the rows were not all read";
        EXPECT_EQ(writer.wasInterrupted(), c.interrupt) << c.name;
        EXPECT_TRUE(writer.errorString().contains(c.reason)) << c.name;
        EXPECT_EQ(workerfiles::read(path("kept.png")), "previous") << c.name;
        // The folder may hold just the kept file, so a leftover temporary file fails the test
        // after an error as well as after an interrupt.
        EXPECT_EQ(workerfiles::entries(m_dir.path()), QStringList{"kept.png"}) << c.name;
    }
}

} // namespace
