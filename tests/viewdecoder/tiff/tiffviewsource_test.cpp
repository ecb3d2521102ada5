/*
 * Decodes TIFF fixtures with TiffViewSource and holds the rows, the reported header or the refusal
 * against an independent expectation. The manifest sorts the files into kinds, and each kind
 * drives its own parameterised suite. Most suites go through decodeFile, which opens the source,
 * copies its info and collects the rows into a Picture of 16-bit RGB; samePicture then compares
 * that with a Picture from the image library, from libtiff or from a reference fixture. One more
 * test checks the correction table against the manifest, and another decodes a very large file
 * while it watches the heap.
 */
#include "viewdecoder/tiff/tiffviewsource.h"

#include "viewdecoder/viewfixtures.h"

#include <QFile>
#include <QPoint>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

// Found by the pixel comparison rather than compared pixel by pixel: the
// image library would need gigabytes for it.
const QString HugeFixture = QStringLiteral("tiff-huge-deflate.tif");

// Read wrong by the image library, so read otherwise by the decoder.
bool isCorrected(const ViewFixture& fixture) { return fixture.detail.endsWith(QStringLiteral(" corrected")); }

// The fixture manifest serves other formats too, so entries are chosen by the "tiff-" prefix of
// their names. The huge file is dropped here, which keeps it out of every suite built from this
// list.
std::vector<ViewFixture> tiffFixtures(const QString& kind) {
    std::vector<ViewFixture> fixtures = viewFixtures(kind);
    std::erase_if(fixtures,
                  [](const ViewFixture& f) { return !f.name.startsWith("tiff-") || f.name == HugeFixture; });
    return fixtures;
}

// Splits the "read" fixtures into two groups without overlap, so a file is compared either with
// the image library's rows or with its correction.
std::vector<ViewFixture> readFixtures(bool corrected) {
    std::vector<ViewFixture> fixtures = tiffFixtures("read");
    std::erase_if(fixtures, [&](const ViewFixture& f) { return isCorrected(f) != corrected; });
    return fixtures;
}

// What each corrected fixture is read as: the rows of another fixture of the
// same picture, or libtiff's own RGBA read of it when reference is null.
struct Correction {
    const char* fixture;
    const char* reference;
};

const Correction Corrections[] = {
    // Extra samples under a byte skipped where they lie.
    {"tiff-rgba4-two-extras.tif", "tiff-rgba4-two-extras-reference.tif"},
    {"tiff-rgb12-two-extras-tiles16.tif", "tiff-rgb12-two-extras-tiles16-reference.tif"},
    {"tiff-grey2-untagged-extra.tif", "tiff-grey2-untagged-extra-reference.tif"},
    // 32-bit black divided by 65537 like the other inks.
    {"tiff-cmyk32.tif", "tiff-cmyk32-reference.tif"},
    // L*a*b* converted to RGB.
    {"tiff-cielab8-pillow.tif", nullptr},
};

std::string caseName(const testing::TestParamInfo<ViewFixture>& info) {
    return viewFixtureCaseName(info.param);
}

struct Picture {
    QSize size;
    std::vector<std::uint16_t> rgb;

    // Samples lie row by row, three to a pixel. In a picture 4 wide, x 1, y 1, channel 2 is sample
    // (1 * 4 + 1) * 3 + 2 = 17. There is no range check, so the caller must stay inside the size.
    std::uint16_t at(int x, int y, int c) const {
        return rgb[(std::size_t(y) * std::size_t(size.width()) + std::size_t(x)) * 3 + std::size_t(c)];
    }
};

// What the print read from the file until now: the image library's read of
// its bytes, CMYK turned RGB, exported as 16-bit RGB.
Picture libraryPicture(const QString& path) {
    // The static initialiser runs its lambda once, on the first call, so the library is set up
    // before any image is read and not again for later fixtures.
    static const bool initialized = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)initialized;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    Magick::Image image;
    image.quiet(true);
    // A warning leaves a picture that can still be used, so it is passed over. Errors are another
    // exception type; they leave this function and fail the test.
    try {
        image.read(Magick::Blob(bytes.constData(), std::size_t(bytes.size())));
    } catch (const Magick::Warning&) {
    }
    if (image.colorSpace() == Magick::CMYKColorspace)
        image.colorSpace(Magick::RGBColorspace);
    Picture picture{QSize(int(image.columns()), int(image.rows())), {}};
    // The export below writes into this buffer without growing it, so it must already have room
    // for three samples of every pixel.
    picture.rgb.resize(std::size_t(picture.size.width()) * std::size_t(picture.size.height()) * 3);
    image.write(0, 0, image.columns(), image.rows(), "RGB", Magick::ShortPixel, picture.rgb.data());
    return picture;
}

// libtiff's whole-picture RGBA read, top row first, its 8 bits times 257.
Picture libtiffPicture(const QString& path) {
    Picture picture;
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return picture;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    // The picture gets its size only when the read succeeds. After a failure the size stays
    // invalid and the samples empty, so a comparison with a decoded picture reports differing
    // sizes instead of reading past the end.
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        picture.size = QSize(int(width), int(height));
        for (const std::uint32_t pixel : raster)
            for (const std::uint32_t value : {TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel)})
                picture.rgb.push_back(std::uint16_t(value * 257));
    }
    EXPECT_FALSE(picture.rgb.empty()) << "libtiff cannot read " << path.toStdString();
    TIFFClose(tiff);
    return picture;
}

// The first differing sample of two pictures of one size, and how many differ.
testing::AssertionResult samePicture(const Picture& expected, const Picture& got, const char* expectedName) {
    if (expected.size != got.size)
        return testing::AssertionFailure() << "the sizes differ";
    // This form of mismatch takes its length from the first range alone, so got must hold at least
    // as many samples as expected. Equal sizes promise that only for complete pictures, which is
    // why the tests assert a successful decode before they compare.
    const auto mismatch = std::mismatch(expected.rgb.begin(), expected.rgb.end(), got.rgb.begin());
    if (mismatch.first == expected.rgb.end())
        return testing::AssertionSuccess();
    const auto at = std::size_t(mismatch.first - expected.rgb.begin());
    // Adds 1 for each pair of samples that is not equal, so the message tells a single wrong pixel
    // from a picture that is wrong throughout.
    const auto differing = std::inner_product(expected.rgb.begin(), expected.rgb.end(), got.rgb.begin(),
                                              std::size_t(0), std::plus<>(), std::not_equal_to<>());
    // Turns the sample index back into a position: with width 4, index 17 is pixel 5, channel 2,
    // which is x 1, y 1.
    const auto pixel = at / 3, width = std::size_t(expected.size.width());
    return testing::AssertionFailure()
           << differing << " samples differ, the first at x " << pixel % width << ", y " << pixel / width
           << ", channel " << at % 3 << ": " << expectedName << " gave " << *mismatch.first << ", the source "
           << *mismatch.second;
}

struct Decoded {
    bool opened = false;
    bool decoded = false;
    QString reason;
    ViewSource::Info info;
    Picture picture;
};

Decoded decodeFile(const QString& path) {
    Decoded result;
    TiffViewSource source(path);
    result.opened = source.open(result.reason);
    if (!result.opened)
        return result;
    result.info = source.info();
    result.picture.size = result.info.size;
    const auto width = std::size_t(result.info.size.width());
    // Counts the rows delivered. They must come from 0 upwards without gaps or repeats, because
    // each is appended to the picture and its place there follows from the order of arrival alone.
    int next = 0;
    result.decoded = source.decode(
        [&](int y, const std::uint16_t* rgb) {
            EXPECT_EQ(y, next++);
            result.picture.rgb.insert(result.picture.rgb.end(), rgb, rgb + width * 3);
        },
        result.reason);
    // A decode that fails part way may have delivered fewer rows, so the count is held to the
    // height only after success.
    if (result.decoded) {
        EXPECT_EQ(next, result.info.size.height());
    }
    return result;
}

// Where the upright picture's pixel (x, y) lies in the stored one, by the
// meaning of each TIFF orientation (the side row 0 and column 0 show).
QPoint storedPosition(int orientation, QPoint upright, QSize size) {
    // The size is that of the upright picture. For orientations 5 to 8 the stored picture is its
    // transpose, so the upright y supplies the stored x. With orientation 6 and an upright size of
    // 3 x 2, upright (0, 0) lies at stored (0, 2), the bottom left corner of a 2 x 3 picture.
    const int x = upright.x(), y = upright.y(), right = size.width() - 1, bottom = size.height() - 1;
    switch (orientation) {
    case 2: return {right - x, y};
    case 3: return {right - x, bottom - y};
    case 4: return {x, bottom - y};
    case 5: return {y, x};
    case 6: return {y, right - x};
    case 7: return {bottom - y, right - x};
    case 8: return {bottom - y, x};
    default: return {x, y};
    }
}

} // namespace

// The class is empty, as are the other suites' classes: a parameterised suite is known by its
// class, and a class of its own lets each suite have its own list of files.
class TiffViewSourceRead : public testing::TestWithParam<ViewFixture> {};

TEST_P(TiffViewSourceRead, GivesTheImageLibrarysRows) {
    const ViewFixture& fixture = GetParam();
    const Decoded decoded = decodeFile(fixture.path);
    ASSERT_TRUE(decoded.opened) << decoded.reason.toStdString();
    ASSERT_TRUE(decoded.decoded) << decoded.reason.toStdString();
    EXPECT_EQ(decoded.info.size, viewFixtureSize(fixture.detail));
    EXPECT_EQ(decoded.info.declaredSize, decoded.info.size);
    EXPECT_GT(decoded.info.workingBytes, 0u);

    const Picture expected = libraryPicture(fixture.path);
    ASSERT_EQ(expected.size, decoded.picture.size);
    EXPECT_TRUE(samePicture(expected, decoded.picture, "the image library"));
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffViewSourceRead, testing::ValuesIn(readFixtures(false)), caseName);

class TiffViewSourceCorrected : public testing::TestWithParam<ViewFixture> {};

TEST_P(TiffViewSourceCorrected, GivesTheReferenceRowsNotTheImageLibrarys) {
    const ViewFixture& fixture = GetParam();
    const auto correction = std::ranges::find_if(
        Corrections, [&](const Correction& c) { return fixture.name == QLatin1String(c.fixture); });
    ASSERT_NE(correction, std::end(Corrections)) << "no reference is known";
    const Decoded decoded = decodeFile(fixture.path);
    ASSERT_TRUE(decoded.opened) << decoded.reason.toStdString();
    ASSERT_TRUE(decoded.decoded) << decoded.reason.toStdString();
    EXPECT_EQ(decoded.info.size, viewFixtureSize(fixture.detail));

    Picture expected;
    if (correction->reference) {
        // The reference itself is held to the image library's rows.
        const std::vector<ViewFixture> library = readFixtures(false);
        // The reference is decoded by the same TiffViewSource as the file under test, so it proves
        // something only if its own rows are checked elsewhere. Being among the uncorrected
        // fixtures means that TiffViewSourceRead does so.
        ASSERT_TRUE(std::ranges::any_of(library, [&](const ViewFixture& f) {
            return f.name == QLatin1String(correction->reference);
        })) << correction->reference;
        const Decoded reference = decodeFile(viewFixtureFolder() + "/" + correction->reference);
        ASSERT_TRUE(reference.opened && reference.decoded) << reference.reason.toStdString();
        expected = reference.picture;
    } else {
        expected = libtiffPicture(fixture.path);
    }
    EXPECT_TRUE(
        samePicture(expected, decoded.picture, correction->reference ? correction->reference : "libtiff"));
    // Were the image library right, the file would need no correction.
    EXPECT_FALSE(samePicture(libraryPicture(fixture.path), decoded.picture, "the image library"));
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffViewSourceCorrected, testing::ValuesIn(readFixtures(true)), caseName);

// The manifest marks the files of the table, and no others.
TEST(TiffViewSource, CorrectedFixturesAreThoseOfTheTable) {
    // Both directions matter. A marked file missing from the table would have no reference, and a
    // listed file without the mark would be held to the very rows it is meant to differ from.
    std::set<std::string> marked, listed;
    for (const ViewFixture& fixture : readFixtures(true))
        marked.insert(fixture.name.toStdString());
    for (const Correction& correction : Corrections)
        listed.insert(correction.fixture);
    EXPECT_EQ(marked, listed);
}

class TiffViewSourceDamaged : public testing::TestWithParam<ViewFixture> {};

TEST_P(TiffViewSourceDamaged, IsRefusedInLibtiffsWords) {
    const Decoded decoded = decodeFile(GetParam().path);
    // Damage may show when the file is opened or not until its rows are read. Either is accepted,
    // since decodeFile passes the same reason string to both steps.
    EXPECT_FALSE(decoded.opened && decoded.decoded);
    const QString prefix = QStringLiteral("it is damaged or truncated: ");
    EXPECT_TRUE(decoded.reason.startsWith(prefix)) << decoded.reason.toStdString();
    // More than four characters must follow the prefix, so an empty or token message from libtiff
    // does not pass.
    EXPECT_GT(decoded.reason.size(), prefix.size() + 4) << decoded.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffViewSourceDamaged, testing::ValuesIn(tiffFixtures("damaged")), caseName);

class TiffViewSourceLayout : public testing::TestWithParam<ViewFixture> {};

TEST_P(TiffViewSourceLayout, IsRefusedNamingTheLayout) {
    const ViewFixture& fixture = GetParam();
    TiffViewSource source(fixture.path);
    QString reason;
    // The refusal has to come from open itself, before a row is asked for, so the source is used
    // directly instead of through decodeFile.
    EXPECT_FALSE(source.open(reason));
    EXPECT_TRUE(reason.contains(fixture.detail)) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(QStringLiteral("which the decoder cannot read"))) << reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffViewSourceLayout, testing::ValuesIn(tiffFixtures("layout")), caseName);

class TiffViewSourceOriented : public testing::TestWithParam<ViewFixture> {};

TEST_P(TiffViewSourceOriented, ReportsTheOrientationOfStoredRows) {
    const ViewFixture& fixture = GetParam();
    // The tag is the third dash-separated part of the file name, up to the dot: "6.tif" gives 6.
    // Text that is no number gives 0, and whatever lies outside 1 to 8 must be reported as
    // orientation 1.
    const int tag = fixture.name.section('-', 2, 2).section('.', 0, 0).toInt();
    const int orientation = tag >= 1 && tag <= 8 ? tag : 1;
    const Decoded decoded = decodeFile(fixture.path);
    ASSERT_TRUE(decoded.opened && decoded.decoded) << decoded.reason.toStdString();
    EXPECT_EQ(decoded.info.orientation, orientation);
    const QSize upright = viewFixtureSize(fixture.detail);
    ASSERT_EQ(decoded.info.size, orientation >= 5 ? upright.transposed() : upright);

    struct Corner {
        QPoint upright;
        std::uint16_t rgb[3];
    };
    const int right = upright.width() - 1, bottom = upright.height() - 1;
    // Red, green, blue and white run clockwise from the top left. As the four differ, each of the
    // eight orientations puts them in a different arrangement, and a mirrored reading cannot pass
    // for a turned one.
    const Corner corners[] = {{{0, 0}, {65535, 0, 0}},
                              {{right, 0}, {0, 65535, 0}},
                              {{right, bottom}, {0, 0, 65535}},
                              {{0, bottom}, {65535, 65535, 65535}}};
    for (const Corner& corner : corners) {
        const QPoint stored = storedPosition(orientation, corner.upright, upright);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(decoded.picture.at(stored.x(), stored.y(), c), corner.rgb[c])
                << "upright corner " << corner.upright.x() << ", " << corner.upright.y() << " channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffViewSourceOriented, testing::ValuesIn(tiffFixtures("oriented")), caseName);

// A single Deflate strip of 1.6 GB holding 40000 rows is read a row at a time.
TEST(TiffViewSource, HugeStripDecodesInLittleMemory) {
    const QString path = viewFixtureFolder() + "/" + HugeFixture;
    TiffViewSource source(path);
    QString reason;
    ASSERT_TRUE(source.open(reason)) << reason.toStdString();
    EXPECT_EQ(source.info().size, QSize(40000, 40000));
    // 64 MiB, or 67108864 bytes. The whole picture as 16-bit RGB would take 40000 * 40000 * 6
    // bytes, about 9.6 GB, while one such row takes 240000 bytes.
    constexpr std::uint64_t Limit = 64 << 20;
    EXPECT_LT(source.info().workingBytes, Limit);

    const auto heldNow = [] {
        // Large blocks are mapped on their own and do not count among the arena bytes in use, so
        // both figures are added; a big strip buffer would be missed otherwise.
        const struct mallinfo2 info = mallinfo2();
        return std::uint64_t(info.uordblks + info.hblkhd);
    };
    const std::uint64_t before = heldNow();
    std::uint64_t held = 0;
    int rows = 0;
    bool black = true;
    ASSERT_TRUE(source.decode(
        [&](int y, const std::uint16_t* rgb) {
            ++rows;
            if (y % 4000 != 0)
                return;
            // Measured inside the callback, while the decoder still holds its buffers; after
            // decode returns they could already be freed. Rows 0, 4000 and so on up to 36000 are
            // sampled, ten in all, and the others are just counted.
            held = std::max(held, heldNow());
            black = black && std::all_of(rgb, rgb + 40000 * 3, [](std::uint16_t v) { return v == 0; });
        },
        reason))
        << reason.toStdString();
    EXPECT_EQ(rows, 40000);
    EXPECT_TRUE(black);
    // The values are unsigned, so the smaller of the two is subtracted: had the heap shrunk since
    // the start, the difference would be 0 and not a huge wrapped number.
    EXPECT_LT(held - std::min(held, before), Limit);
}
