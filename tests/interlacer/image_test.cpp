/*
 * Checks images and canvases from single pixels up to whole files: rounding of colours, geometry
 * in inches, drawing, labels, saving and loading. Tests that touch the disk work in the fixture's
 * temporary folder and read results back through Qt or as raw bytes, so that a save is not judged
 * by the loader alone. Failure tests look at the return value, the error text and the message log
 * together, and at what is left on disk. Progress and interruption both pass through a shared
 * StatusController.
 */
#include "interlacer/canvas.h"
#include "interlacer/image.h"

#include "craftedpng.h"
#include "support/messagelog.h"
#include "viewfiles.h"
#include "support/specialfiles.h"

#include "common/statusbuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so comparing with
// the expected text fails for a missing file too.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isPng(const QString& path) { return readAll(path).startsWith("\x89PNG\r\n\x1a\n"); }

// GoogleTest builds a new fixture for each test, so each has a folder of its own that is deleted
// with it, and file names may repeat between tests.
class ImageTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Values outside 0 to 1 are clamped, then rounded: 1e-6 is 0.07 quanta and becomes 0, 0.999999 is
// 65534.93 and becomes 65535, and 1.4 and 1.6 quanta part ways to 1 and 2.
TEST_F(ImageTest, ColoursAreStoredAsRounded16BitQuanta) {
    struct Case {
        Color in;
        Color out;
    };
    // The nearest quantum: 0.5 is 32767.5 quanta, 0.25 is 16383.75.
    const Case cases[] = {
        {{0.5, 0.25, 1.0}, {32768 / 65535.0, 16384 / 65535.0, 1.0}},
        {{1.7, 0.0, 2.0}, {1.0, 0.0, 1.0}},
        {{-0.5, 1e-6, 0.999999}, {0.0, 0.0, 1.0}},
        {{1.4 / 65535, 1.6 / 65535, 65533.6 / 65535}, {1 / 65535.0, 2 / 65535.0, 65534 / 65535.0}},
    };
    Image image(3, 2);
    for (const Case& c : cases) {
        image.setColor(2, 1, c.in);
        EXPECT_EQ(image.getColor(2, 1), c.out) << c.in.r << " " << c.in.g << " " << c.in.b;
    }
    // Setting a pixel outside the image is ignored.
    image.setColor(3, 0, Color{1, 1, 1});
    EXPECT_EQ(image.getColor(0, 0), Color{});
}

TEST_F(ImageTest, NewImagesAreBlackAtTheirResolution) {
    const Image plain(4, 3);
    EXPECT_EQ(plain.getWidth(), 4u);
    EXPECT_EQ(plain.getHeight(), 3u);
    EXPECT_EQ(plain.getXResolution(), 72.0);
    EXPECT_EQ(plain.getColor(3, 2), Color{});
    const Canvas canvas(5, 10, 600.5, 300.0);
    EXPECT_EQ(canvas.getHorizontalResolution(), 600.5);
    EXPECT_EQ(canvas.getVerticalResolution(), 300.0);
    EXPECT_EQ(canvas.getXResolution(), 600.5);
    // A default image has no pixels; the failed loads further down must leave an image in this
    // same state.
    EXPECT_EQ(Image().getWidth(), 0u);
}

TEST_F(ImageTest, CanvasMapsPixelsToInchesFromTheCentre) {
    Canvas canvas(5, 10, 4.0, 8.0);
    const double pw = 0.25, ph = 0.125;
    struct Case {
        double cx, cy;
        unsigned int x, y;
        Rectangle expected;
    };
    // Rows count downwards while inches run upwards, and m_y is the lower edge. With the centre at
    // 0, row 9 ends at -(9 + 1) * ph; a centre of 3 * ph is subtracted from that, giving -13 * ph.
    const Case cases[] = {
        {0, 0, 0, 9, Rectangle(0, -10 * ph, pw, ph)},
        {0, 0, 4, 0, Rectangle(4 * pw, -ph, pw, ph)},
        {3 * pw, 3 * ph, 0, 9, Rectangle(-3 * pw, -13 * ph, pw, ph)},
    };
    for (const Case& c : cases) {
        canvas.setCenter(c.cx, c.cy);
        const Rectangle r = canvas.getPixelDimensions(c.x, c.y);
        EXPECT_DOUBLE_EQ(r.m_x, c.expected.m_x);
        EXPECT_DOUBLE_EQ(r.m_y, c.expected.m_y);
        EXPECT_DOUBLE_EQ(r.m_width, c.expected.m_width);
        EXPECT_DOUBLE_EQ(r.m_height, c.expected.m_height);
    }
    // With no setCenter() call the origin is the middle of the canvas: 5 columns reach from -2.5 *
    // pw to 2.5 * pw and 10 rows from -5 * ph to 5 * ph.
    const Canvas centred(5, 10, 4.0, 8.0);
    const Rectangle all = centred.getWindowDimensions(Window<unsigned int>(0, 0, 5, 10));
    EXPECT_DOUBLE_EQ(all.m_x, -2.5 * pw);
    EXPECT_DOUBLE_EQ(all.m_y, -5 * ph);
    EXPECT_DOUBLE_EQ(all.m_width, 5 * pw);
    EXPECT_DOUBLE_EQ(all.getArea(), 5 * pw * 10 * ph);
    EXPECT_DOUBLE_EQ(centred.getPixelDimensions(0, 0).getCenter().y, 5 * ph - ph / 2);
}

TEST_F(ImageTest, DrawingOperationsTouchExactlyTheirPixels) {
    Image image(6, 4);
    image.setColor(Color{0, 0, 1});
    // The window is x, y, width and height: columns 1 to 3 and rows 1 to 2. The patch starts at
    // column 4, so the two areas touch but do not overlap.
    image.setColor(Window<unsigned int>(1, 1, 3, 2), Color{1, 0, 0});
    Image patch(3, 3);
    patch.setColor(Color{0, 1, 0});
    image.composite(patch, 4, 2); // only 2 x 2 of it fits
    for (unsigned int y = 0; y < 4; ++y) {
        for (unsigned int x = 0; x < 6; ++x) {
            Color expected{0, 0, 1};
            if (x >= 1 && x <= 3 && y >= 1 && y <= 2)
                expected = {1, 0, 0};
            if (x >= 4 && y >= 2)
                expected = {0, 1, 0};
            EXPECT_EQ(image.getColor(x, y), expected) << x << "," << y;
        }
    }
    // Turning and scaling come after the pixel loop because they change the size it relies on. The
    // scale from 4 x 6 to 9 x 2 also shows that proportions are not kept.
    image.rotate(-90.0);
    EXPECT_EQ(image.getWidth(), 4u);
    EXPECT_EQ(image.getHeight(), 6u);
    image.scale(9, 2, nullptr);
    EXPECT_EQ(image.getWidth(), 9u);
    EXPECT_EQ(image.getHeight(), 2u);
}

TEST_F(ImageTest, AStretchedCompositeEqualsCompositingTheScaledRow) {
    Image row(5, 1);
    for (unsigned int x = 0; x < 5; ++x)
        row.setColor(x, 0, Color{x / 4.0, 1 - x / 4.0, 0.3});
    // scale() works in place, so a copy is stretched; the one-row original is still needed as the
    // input of compositeStretched().
    Image scaled(5, 1);
    scaled.composite(row, 0, 0);
    scaled.scale(5, 590, nullptr);
    Image expected(8, 600);
    expected.composite(scaled, 2, 10);

    auto controller = std::make_shared<StatusController>();
    QList<int> values;
    QObject::connect(controller.get(), &StatusController::status, [&values](const Status& s) {
        EXPECT_EQ(s.getMessage(), "Scaling image");
        values << s.getValue();
    });
    Image stretched(8, 600);
    ASSERT_TRUE(stretched.compositeStretched(row, 2, 10, 700, controller)); // clipped to the 590 rows left
    // Rows are done in blocks of 256 and the percentage is cut to a whole number: 256 of 590 is
    // 43, 512 is 86, and the short last block of 78 rows ends at 100.
    EXPECT_EQ(values, (QList<int>{0, 43, 86, 100}));
    for (unsigned int y = 0; y < 600; y += 7) {
        for (unsigned int x = 0; x < 8; ++x)
            ASSERT_EQ(stretched.getColor(x, y), expected.getColor(x, y)) << x << "," << y;
    }

    // An interrupt stops it between blocks of rows.
    QObject::connect(controller.get(), &StatusController::status, [&controller](const Status& s) {
        if (s.getValue() == 43)
            controller->interrupt();
    });
    Image interrupted(8, 600);
    EXPECT_FALSE(interrupted.compositeStretched(row, 2, 10, 590, controller));
    EXPECT_TRUE(interrupted.wasInterrupted());
    // At 43 percent one block is finished: rows 10 to 265 are filled and row 266 is still black.
    EXPECT_EQ(interrupted.getColor(3, 10 + 255), expected.getColor(3, 10));
    EXPECT_EQ(interrupted.getColor(3, 10 + 256), Color{});
}

TEST_F(ImageTest, LabelsAreDrawnWithAFontThatExists) {
    EXPECT_TRUE(QFile::exists(Image::defaultFont())) << Image::defaultFont().toStdString();
    // The shipped font with its licence, not whatever the system happens to hold.
    EXPECT_TRUE(Image::defaultFont().endsWith("/default.ttf")) << Image::defaultFont().toStdString();
    EXPECT_TRUE(QFile::exists(Image::defaultFont() + ".copyright"));
    Image image(120, 40);
    image.setColor(Color{1, 1, 1});
    image.setFontSize(20);
    image.annotate("60.120", 0, 0, 120, 40);
    // Counting dark pixels shows that some text was drawn without tying the test to exact glyph
    // shapes, which may differ between font renderers.
    int dark = 0;
    for (unsigned int y = 0; y < 40; ++y)
        for (unsigned int x = 0; x < 120; ++x)
            dark += image.getColor(x, y).r < 0.5;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(image.getColor(0, 0), (Color{1, 1, 1})); // centred, away from the corner
}

TEST_F(ImageTest, SavesPngWithTheResolutionWhateverTheSuffix) {
    Canvas canvas(7, 5, 600.0, 300.0);
    canvas.setColor(3, 2, Color{1.0, 0.5, 0.0});
    for (const QString& name : QStringList{"print.png", "print.jpg", QString::fromUtf8("Überdruck ø.png")}) {
        ASSERT_TRUE(canvas.save(path(name), nullptr)) << canvas.errorString().toStdString();
        EXPECT_TRUE(isPng(path(name))) << name.toStdString();
        // The format is named because one of the files is a PNG with a .jpg suffix.
        const QImage read(path(name), "PNG");
        ASSERT_EQ(read.size(), QSize(7, 5));
        // Qt counts dots per metre: 600 / 0.0254 is 23622.05 and 300 / 0.0254 is 11811.02, both
        // rounded to whole numbers.
        EXPECT_EQ(read.dotsPerMeterX(), 23622);
        EXPECT_EQ(read.dotsPerMeterY(), 11811);
        // 0.5 is stored as 32768 quanta, 127.502 levels: the nearest level is 128.
        EXPECT_EQ(read.pixel(3, 2), qRgb(255, 128, 0));
        EXPECT_EQ(read.pixel(0, 0), qRgb(0, 0, 0));

        Image loaded;
        ASSERT_TRUE(loaded.load(path(name)));
        EXPECT_EQ(loaded.getWidth(), 7u);
        // The file holds levels, not quanta, so the 32768 that was stored comes back as 128 * 257
        // = 32896.
        EXPECT_EQ(loaded.getColor(3, 2), (Color{1.0, 128 * 257 / 65535.0, 0.0}));
    }
}

// A level is 257 quanta: a saved sample is the level nearest its quantum,
// so that a byte's quantum (the byte times 257) saves as the byte.
TEST_F(ImageTest, SavedSamplesAreTheLevelsNearestTheirQuanta) {
    // The neighbouring pairs lie on either side of a halfway point: 128 / 257 is 0.498 and gives
    // 0, 129 / 257 is 0.502 and gives 1. Likewise 65406 is 254.498 levels and 65407 is 254.502.
    const struct {
        std::uint16_t quantum;
        int level;
    } cases[] = {
        {0, 0},       {128, 0},         {129, 1},     {257, 1},     {32767, 127},
        {32768, 128}, {128 * 257, 128}, {65406, 254}, {65407, 255}, {65535, 255},
    };
    // One pixel for each case, so the canvas grows with the table.
    const unsigned int count = std::size(cases);
    Canvas canvas(count, 1, 100, 100);
    std::vector<std::uint16_t> rgb;
    for (const auto& c : cases)
        rgb.insert(rgb.end(), {c.quantum, c.quantum, c.quantum});
    ASSERT_TRUE(canvas.writePixels(Window<unsigned int>(0, 0, count, 1), rgb.data(), rgb.size()));
    ASSERT_TRUE(canvas.save(path("levels.png"), nullptr));
    const QImage read = QImage(path("levels.png")).convertToFormat(QImage::Format_RGB32);
    for (unsigned int i = 0; i < count; ++i)
        EXPECT_EQ(read.pixel(int(i), 0), qRgb(cases[i].level, cases[i].level, cases[i].level))
            << cases[i].quantum;
}

TEST_F(ImageTest, SaveProgressAndInterruption) {
    Canvas canvas(64, 64, 100, 100);
    const QString target = path("kept.png");
    {
        // The block closes the file, so its text is on disk before a save is tried over it.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    auto controller = std::make_shared<StatusController>();
    QList<Status> reports;
    QObject::connect(controller.get(), &StatusController::status, [&](const Status& s) { reports << s; });
    ASSERT_TRUE(canvas.save(path("progress.png"), controller));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().getMessage(), "Saving image");
    EXPECT_EQ(reports.last().getValue(), 100);
    EXPECT_TRUE(reports.last().isInterruptible());
    EXPECT_FALSE(reports.last().isIndeterminate());

    MessageLog log;
    // The interrupt is set before the save begins and must stop it before the target is touched.
    // The same controller served the finished save above, so that one has to come first.
    controller->interrupt();
    EXPECT_FALSE(canvas.save(target, controller));
    EXPECT_TRUE(canvas.wasInterrupted());
    EXPECT_EQ(readAll(target), "previous");
    EXPECT_FALSE(log.contains("BLOB"));
}

TEST_F(ImageTest, AWriteThatFailsHalfwayKeepsThePreviousFile) {
    const QString target = path("kept.png");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    Canvas canvas(64, 64, 100, 100);
    // Varied colours keep the compressed file well above the limit of 100 bytes set below; a plain
    // canvas might deflate to about that size.
    for (unsigned int y = 0; y < 64; ++y) {
        for (unsigned int x = 0; x < 64; ++x)
            canvas.setColor(x, y, Color{(x * 7 % 64) / 63.0, (y * 13 % 64) / 63.0, ((x ^ y) % 64) / 63.0});
    }
    // Files may not grow past 100 bytes, so the encoded image is cut short on the way to disk.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns an
    // error that save() can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered: a process may raise it again up to the hard limit, but could
    // not raise a lowered hard limit without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    MessageLog log;
    const bool saved = canvas.save(target, nullptr);
    // The limit and the handler belong to the whole process, so they are put back before the
    // checks, whose own output could go to a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(canvas.errorString().contains(target)) << canvas.errorString().toStdString();
    EXPECT_EQ(readAll(target), "previous");
    // Hidden files are listed too, so a partly written temporary file left beside the target would
    // show.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.png"});
}

TEST_F(ImageTest, FailedLoadsAndSavesSayWhy) {
    {
        QFile corrupt(path("corrupt.png"));
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("\x89PNG\r\n\x1a\n this is not an image");
    }
    struct Case {
        QString file;
        const char* reason;
    };
    // The reasons are only beginnings; the detail that follows them is not pinned down.
    const Case cases[] = {
        {path("missing.png"), "cannot open the file: "},
        {path("corrupt.png"), "it is damaged or truncated: "},
    };
    for (const Case& c : cases) {
        MessageLog log;
        Image image;
        EXPECT_FALSE(image.load(c.file));
        EXPECT_TRUE(log.contains("Cannot read view " + c.file + ": " + c.reason)) << c.reason;
        EXPECT_TRUE(image.errorString().startsWith(c.reason)) << image.errorString().toStdString();
        EXPECT_EQ(image.getWidth(), 0u);
    }

    MessageLog log;
    Image image(4, 4);
    EXPECT_FALSE(image.save(path("no/such/folder/print.png"), nullptr));
    EXPECT_TRUE(log.contains("Error opening write only image file"));
    EXPECT_TRUE(image.errorString().contains("no/such/folder/print.png"));
    // An image without pixels cannot be saved, even to a folder that exists.
    EXPECT_FALSE(Image().save(path("empty.png"), nullptr));
}

// A 2 x 1 RGB TIFF carrying a private tag that the TIFF library warns about.
QByteArray tiffWithUnknownTag() {
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    // Low byte first, in keeping with the byte order that the header announces.
    auto u16 = [&bytes](unsigned v) { bytes.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](unsigned v) { u16(v & 0xffff), u16(v >> 16); };
    struct Entry {
        unsigned tag, type, count, value;
    };
    // The directory ends at 8 + 2 + 11 * 12 + 4 = 146: header, entry count, twelve bytes an entry
    // and the offset of the next directory. Three 16-bit values follow, so the pixels start at 146
    // + 6 = 152. A new entry must raise the count, or both offsets go wrong.
    const unsigned entries = 11, ifdEnd = 8 + 2 + entries * 12 + 4;
    const Entry ifd[] = {{256, 3, 1, 2}, {257, 3, 1, 1},          {258, 3, 3, ifdEnd}, {259, 3, 1, 1},
                         {262, 3, 1, 2}, {273, 4, 1, ifdEnd + 6}, {277, 3, 1, 3},      {278, 3, 1, 1},
                         {279, 4, 1, 6}, {284, 3, 1, 1},          {65000, 3, 1, 7}};
    u16(entries);
    for (const Entry& e : ifd) {
        // A 16-bit value may be written as 32 bits here because, low byte first, it still fills
        // the first two bytes of the field.
        u16(e.tag), u16(e.type), u32(e.count), u32(e.value);
    }
    u32(0);
    u16(8), u16(8), u16(8);
    bytes.append("\xff\x00\x00\x00\x00\xff", 6);
    return bytes;
}

TEST_F(ImageTest, TiffWarningsAreNotFatalAndStayQuiet) {
    {
        QFile file(path("tagged.tif"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tiffWithUnknownTag());
    }
    MessageLog log;
    Image image;
    ASSERT_TRUE(image.load(path("tagged.tif"))) << image.errorString().toStdString();
    EXPECT_EQ(image.getWidth(), 2u);
    // The pixels are compared as well, since a warning must not cost the picture its content.
    EXPECT_EQ(image.getColor(0, 0), (Color{1, 0, 0}));
    EXPECT_EQ(image.getColor(1, 0), (Color{0, 0, 1}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();
}

} // namespace

namespace {

// The highest resident size the process has reached so far, which Linux gives in kilobytes. It
// never falls, so only the difference between two calls says something about the code between
// them.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ImageTest, AHeaderClaimingAHugePictureIsRefusedBeforeItsPixelsExist) {
    const QString file = path("crafted.png");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(craftedpng::bytes(100000, 100000));
    }
    MessageLog log;
    const long before = peakKilobytes();
    Image image;
    EXPECT_FALSE(image.load(file));
    // The peak only rises: a large allocation would show, whatever ran before.
    EXPECT_LT(peakKilobytes() - before, 100 * 1024);
    // Six bytes a pixel of 16-bit RGB, and a row or two of the decoder's own.
    EXPECT_TRUE(image.errorString().startsWith("it declares 100000 x 100000 pixels, which need 6000"))
        << image.errorString().toStdString();
    EXPECT_EQ(image.getWidth(), 0u);
    EXPECT_TRUE(log.contains("Cannot read view " + file + ": it declares"));

    // A small picture with the same make-up is read.
    {
        QFile out(path("small.png"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(craftedpng::bytes(1, 1));
    }
    // Reading this one shows that the refusal above is due to the claimed size and not to the way
    // the file is put together.
    Image small;
    EXPECT_TRUE(small.load(path("small.png"))) << small.errorString().toStdString();
}

} // namespace

// Reading stops at the file's kind: a FIFO is not waited on, a device is
// not read without end, even when the name was checked before it changed.
TEST_F(ImageTest, LoadRefusesWhatIsNotARegularFile) {
    const std::vector<specialfiles::Kind> kinds = specialfiles::irregularViews();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const specialfiles::Kind& kind = kinds[k];
        SCOPED_TRACE(kind.name);
        // A numbered folder for each kind lets them all use the same file name without meeting one
        // another.
        const QString folder = path(QString("kind%1").arg(k));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(kind.make(folder, "view.png"));
        MessageLog log;
        Image image;
        EXPECT_FALSE(image.load(folder + "/view.png"));
        specialfiles::releaseReaders(folder + "/view.png");
        // The whole text must match here, not just its beginning; the log line puts the path in
        // front of the same reason.
        EXPECT_EQ(image.errorString(), kind.reason);
        EXPECT_TRUE(log.contains("Cannot read view " + folder + "/view.png: " + kind.reason));
        EXPECT_EQ(image.getWidth(), 0u);
    }
}
