#include "viewdecoder/viewdecoder.h"

#include "support/specialfiles.h"
#include "viewdecoder/memorybudget.h"
#include "viewdecoder/viewfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

#include <Magick++.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {
constexpr const char* ForeignReason = "it is not a JPEG, PNG or TIFF file";
constexpr const char* DamagedReason = "it is damaged or truncated: ";

// The size a detail starts with, "WIDTHxHEIGHT".
QSize detailSize(const QString& detail) {
    const QRegularExpressionMatch match = QRegularExpression("^(\\d+)x(\\d+)").match(detail);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

QString megabytes(std::uint64_t bytes) { return QString::number(double(bytes) / 1e6, 'f', 0); }

// The budget's refusal of a picture of that size; needed is a pattern of the megabytes it needs.
bool isBudgetRefusal(const QString& reason, QSize size, const QString& needed = "\\d+") {
    const QString pattern =
        QString("^it declares %1 x %2 pixels, which need %3 MB, more than the %4 MB that views "
                "may use \\(three quarters of this machine's memory\\)$")
            .arg(size.width())
            .arg(size.height())
            .arg(needed, megabytes(MemoryBudget::bytes()));
    return QRegularExpression(pattern).match(reason).hasMatch();
}

// Decoding holds the whole picture whatever size is asked for.
bool holdsWhole(const ViewFixture& fixture) { return fixture.detail.endsWith(" whole"); }

bool isJpegOrPng(const ViewFixture& fixture) {
    return fixture.name.startsWith("jpeg-") || fixture.name.startsWith("png-");
}

std::vector<ViewFixture> fixturesOf(const QStringList& kinds, bool jpegAndPngOnly = false) {
    std::vector<ViewFixture> chosen;
    for (const ViewFixture& fixture : viewFixtures())
        if (kinds.contains(fixture.kind) && (!jpegAndPngOnly || isJpegOrPng(fixture)))
            chosen.push_back(fixture);
    return chosen;
}

std::string caseName(const testing::TestParamInfo<ViewFixture>& info) {
    return viewFixtureCaseName(info.param);
}

// How the print reduced a 16-bit quantum to the 8 bits of the window.
std::uint8_t eightBits(std::uint16_t quantum) { return std::uint8_t((quantum * 255u + 32767u) / 65535u); }

// What the image library the print used until now reads from the file: 16-bit
// RGB, CMYK converted, alpha left out; empty with the library's words when it
// refuses the file.
struct LibraryRead {
    std::vector<std::uint16_t> rgb;
    int width = 0;
    int height = 0;
    std::string refusal;
};

LibraryRead readWithImageLibrary(const QString& path) {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
    LibraryRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.refusal = "cannot open";
        return read;
    }
    const QByteArray bytes = file.readAll();
    try {
        Magick::Image image;
        image.quiet(true);
        try {
            image.read(Magick::Blob(bytes.constData(), std::size_t(bytes.size())));
        } catch (const Magick::Warning&) {
        }
        if (image.columns() == 0 || image.rows() == 0) {
            read.refusal = "no pixels";
            return read;
        }
        if (image.colorSpace() == Magick::CMYKColorspace)
            image.colorSpace(Magick::RGBColorspace);
        read.width = int(image.columns());
        read.height = int(image.rows());
        read.rgb.resize(std::size_t(read.width) * std::size_t(read.height) * 3);
        image.write(0, 0, image.columns(), image.rows(), "RGB", Magick::ShortPixel, read.rgb.data());
    } catch (const std::exception& e) {
        read = LibraryRead();
        read.refusal = e.what();
    }
    return read;
}

// The first pixel at which two 16-bit pictures of one size differ, the
// number of differing pixels and the largest difference.
testing::AssertionResult samePixels(const std::vector<std::uint16_t>& got,
                                    const std::vector<std::uint16_t>& want, int width) {
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " quanta instead of " << want.size();
    std::size_t differing = 0, first = 0;
    int largest = 0;
    for (std::size_t i = 0; i < got.size(); i += 3) {
        int difference = 0;
        for (std::size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(got[i + c]) - int(want[i + c])));
        if (difference > 0 && differing++ == 0)
            first = i;
        largest = std::max(largest, difference);
    }
    if (differing == 0)
        return testing::AssertionSuccess();
    const std::size_t pixel = first / 3;
    return testing::AssertionFailure()
           << differing << " of " << got.size() / 3 << " pixels differ, by up to " << largest
           << "; first at (" << pixel % std::size_t(width) << ", " << pixel / std::size_t(width)
           << "): " << got[first] << " " << got[first + 1] << " " << got[first + 2] << " instead of "
           << want[first] << " " << want[first + 1] << " " << want[first + 2];
}

// Mean red, green and blue over a region of the picture, pixels partly
// inside it weighed by their share.
std::array<double, 3> meanOver(const QImage& image, const QRectF& region) {
    std::array<double, 3> sums{};
    double weights = 0;
    for (int y = int(region.top()); y < image.height() && y < region.bottom(); ++y) {
        const double rowShare = std::min<double>(y + 1, region.bottom()) - std::max<double>(y, region.top());
        for (int x = int(region.left()); x < image.width() && x < region.right(); ++x) {
            const double share =
                rowShare * (std::min<double>(x + 1, region.right()) - std::max<double>(x, region.left()));
            const QRgb pixel = image.pixel(x, y);
            sums[0] += share * qRed(pixel);
            sums[1] += share * qGreen(pixel);
            sums[2] += share * qBlue(pixel);
            weights += share;
        }
    }
    for (double& sum : sums)
        sum = weights > 0 ? sum / weights : 0.0;
    return sums;
}

// The reduced picture's quarters (split at its middle pixel) against the
// same parts of the whole picture.
void expectSameQuarters(const QImage& reduced, const QImage& whole, double tolerance) {
    const int half[2] = {(reduced.width() + 1) / 2, (reduced.height() + 1) / 2};
    const double sx = double(whole.width()) / reduced.width(), sy = double(whole.height()) / reduced.height();
    for (int q = 0; q < 4; ++q) {
        const int x0 = q % 2 ? half[0] : 0, x1 = q % 2 ? reduced.width() : half[0];
        const int y0 = q / 2 ? half[1] : 0, y1 = q / 2 ? reduced.height() : half[1];
        const auto got = meanOver(reduced, QRectF(x0, y0, x1 - x0, y1 - y0));
        const auto want = meanOver(whole, QRectF(x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[std::size_t(c)], want[std::size_t(c)], tolerance)
                << "quarter " << q << " channel " << c;
    }
}

class ViewDecoderRead : public testing::TestWithParam<ViewFixture> {};

// The pictures the print read through the image library come out the same.
TEST_P(ViewDecoderRead, SixteenBitsAreWhatTheImageLibraryRead) {
    const ViewFixture& fixture = GetParam();
    const auto read = ViewDecoder::readRgb16(fixture.path);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(QSize(read->width, read->height), detailSize(fixture.detail));
    const LibraryRead reference = readWithImageLibrary(fixture.path);
    if (!reference.refusal.empty()) {
        RecordProperty("imageLibrary", reference.refusal);
        return;
    }
    ASSERT_EQ(QSize(read->width, read->height), QSize(reference.width, reference.height));
    EXPECT_TRUE(samePixels(read->rgb, reference.rgb, read->width));
}

TEST_P(ViewDecoderRead, WholeImageIsTheSixteenBitsReducedToEight) {
    const ViewFixture& fixture = GetParam();
    const auto rgb = ViewDecoder::readRgb16(fixture.path);
    const auto image = ViewDecoder::readImage(fixture.path);
    ASSERT_TRUE(rgb) << rgb.error().toStdString();
    ASSERT_TRUE(image) << image.error().toStdString();
    ASSERT_EQ(image->size(), QSize(rgb->width, rgb->height));
    EXPECT_FALSE(image->hasAlphaChannel());
    std::vector<std::uint16_t> eight, want;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = image->pixel(x, y);
            const std::uint16_t* quanta =
                rgb->rgb.data() + (std::size_t(y) * std::size_t(rgb->width) + x) * 3;
            eight.insert(eight.end(), {std::uint16_t(qRed(pixel)), std::uint16_t(qGreen(pixel)),
                                       std::uint16_t(qBlue(pixel))});
            want.insert(want.end(), {eightBits(quanta[0]), eightBits(quanta[1]), eightBits(quanta[2])});
        }
    }
    EXPECT_TRUE(samePixels(eight, want, image->width()));
}

// Every size asked for is given exactly, and each quarter keeps its colour.
TEST_P(ViewDecoderRead, ReducedImagesHaveTheSizeAskedForAndThePicture) {
    const ViewFixture& fixture = GetParam();
    const auto whole = ViewDecoder::readImage(fixture.path);
    ASSERT_TRUE(whole) << whole.error().toStdString();
    const QSize size = whole->size();
    const QSize sizes[] = {{(size.width() + 1) / 2, (size.height() + 1) / 2},
                           {std::max(1, size.width() / 3), std::max(1, size.height() / 5)},
                           {std::max(1, size.width() - 1), size.height()},
                           {std::max(1, size.width() / 8), std::max(1, size.height() / 8)},
                           {1, 1}};
    for (const QSize& asked : sizes) {
        SCOPED_TRACE(testing::Message() << asked.width() << " x " << asked.height());
        const auto reduced = ViewDecoder::readImage(fixture.path, asked);
        ASSERT_TRUE(reduced) << reduced.error().toStdString();
        EXPECT_EQ(reduced->size(), asked);
        EXPECT_FALSE(reduced->hasAlphaChannel());
        if (asked.width() >= 4 && asked.height() >= 4)
            expectSameQuarters(*reduced, *whole, 16);
    }
}

TEST_P(ViewDecoderRead, InspectTellsTheFormatAndSize) {
    const ViewFixture& fixture = GetParam();
    const auto header = ViewDecoder::inspect(fixture.path);
    ASSERT_TRUE(header) << header.error().toStdString();
    EXPECT_EQ(header->format,
              fixture.name.startsWith("jpeg-") ? ViewDecoder::Format::Jpeg : ViewDecoder::Format::Png);
    EXPECT_EQ(header->size, detailSize(fixture.detail));
    EXPECT_EQ(header->storedSize, header->size);
    EXPECT_EQ(header->orientation, 1);
}

// The read asks for its whole peak first; refused, it decodes nothing and
// gives the budget's reason.
TEST_P(ViewDecoderRead, ReservesItsPeakBeforeDecoding) {
    const ViewFixture& fixture = GetParam();
    const QSize size = detailSize(fixture.detail);
    std::uint64_t asked = 0;
    int calls = 0;
    const auto refused = ViewDecoder::readRgb16(fixture.path, [&](std::uint64_t bytes, std::uint64_t) {
        asked = bytes;
        ++calls;
        return false;
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(asked, std::uint64_t(size.width()) * std::uint64_t(size.height()) * 6);
    EXPECT_TRUE(isBudgetRefusal(refused.error(), size, megabytes(asked))) << refused.error().toStdString();
    const auto granted =
        ViewDecoder::readRgb16(fixture.path, [](std::uint64_t, std::uint64_t) { return true; });
    const auto plain = ViewDecoder::readRgb16(fixture.path);
    ASSERT_TRUE(granted) << granted.error().toStdString();
    ASSERT_TRUE(plain) << plain.error().toStdString();
    EXPECT_EQ(granted->rgb, plain->rgb);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ViewDecoderRead, testing::ValuesIn(fixturesOf({"read"}, true)), caseName);

// The reason a refusal gives for a fixture of its class.
testing::AssertionResult rightReason(const ViewFixture& fixture, const QString& reason) {
    bool right = false;
    if (fixture.kind == "foreign")
        right = reason == ForeignReason;
    else if (fixture.kind == "damaged" && fixture.detail == "scans")
        right = reason.contains("scans");
    else if (fixture.kind == "damaged")
        right = reason.startsWith(DamagedReason) && reason.size() > QString(DamagedReason).size();
    else if (fixture.kind == "budget")
        right = isBudgetRefusal(reason, detailSize(fixture.detail));
    else if (fixture.kind == "layout")
        right = !reason.isEmpty() && !reason.startsWith(DamagedReason) && reason != ForeignReason;
    if (right)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "a " << fixture.kind.toStdString() << " file refused with \"" << reason.toStdString() << "\"";
}

class ViewDecoderRefused : public testing::TestWithParam<ViewFixture> {};

// Whether its header or its data gives it away, every way of reading the
// file refuses it for its class's reason.
TEST_P(ViewDecoderRefused, EveryReadRefusesItForItsReason) {
    const ViewFixture& fixture = GetParam();
    const auto header = ViewDecoder::inspect(fixture.path);
    if (fixture.kind == "foreign") {
        ASSERT_FALSE(header);
    } else if (fixture.kind == "budget") {
        // The header alone is read, and tells the size.
        ASSERT_TRUE(header) << header.error().toStdString();
        EXPECT_EQ(header->size, detailSize(fixture.detail));
    }
    if (!header) {
        EXPECT_TRUE(rightReason(fixture, header.error())) << "inspect";
    }
    const auto rgb = ViewDecoder::readRgb16(fixture.path);
    ASSERT_FALSE(rgb) << "readRgb16";
    EXPECT_TRUE(rightReason(fixture, rgb.error())) << "readRgb16";
    const auto image = ViewDecoder::readImage(fixture.path);
    ASSERT_FALSE(image) << "readImage";
    EXPECT_TRUE(rightReason(fixture, image.error())) << "readImage";
    // A picture read as it streams may be reduced within any budget.
    if (fixture.kind == "budget" && !holdsWhole(fixture))
        return;
    const auto reduced = ViewDecoder::readImage(fixture.path, QSize(16, 12));
    ASSERT_FALSE(reduced) << "reduced readImage";
    EXPECT_TRUE(rightReason(fixture, reduced.error())) << "reduced readImage";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ViewDecoderRefused,
                         testing::ValuesIn(fixturesOf({"damaged", "foreign", "layout", "budget"})), caseName);

class ViewDecoderOriented : public testing::TestWithParam<ViewFixture> {};

// Red, green, blue and white corners clockwise from the top left, sampled a
// little inside the picture.
void expectUprightCorners(const QImage& image) {
    const int inset = std::min(image.width(), image.height()) / 12;
    const int right = image.width() - 1 - inset, bottom = image.height() - 1 - inset;
    const struct {
        const char* name;
        QPoint at;
        QRgb colour;
    } corners[] = {{"top left", {inset, inset}, qRgb(255, 0, 0)},
                   {"top right", {right, inset}, qRgb(0, 255, 0)},
                   {"bottom right", {right, bottom}, qRgb(0, 0, 255)},
                   {"bottom left", {inset, bottom}, qRgb(255, 255, 255)}};
    for (const auto& corner : corners) {
        const QRgb got = image.pixel(corner.at);
        SCOPED_TRACE(testing::Message()
                     << corner.name << " " << qRed(got) << " " << qGreen(got) << " " << qBlue(got));
        EXPECT_NEAR(qRed(got), qRed(corner.colour), 24);
        EXPECT_NEAR(qGreen(got), qGreen(corner.colour), 24);
        EXPECT_NEAR(qBlue(got), qBlue(corner.colour), 24);
    }
}

QImage imageOf(const ViewDecoder::Rgb16& rgb) {
    QImage image(rgb.width, rgb.height, QImage::Format_RGB32);
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x) {
            const std::uint16_t* quanta = rgb.rgb.data() + (std::size_t(y) * std::size_t(rgb.width) + x) * 3;
            image.setPixel(x, y, qRgb(eightBits(quanta[0]), eightBits(quanta[1]), eightBits(quanta[2])));
        }
    return image;
}

TEST_P(ViewDecoderOriented, EveryReadIsUpright) {
    const ViewFixture& fixture = GetParam();
    const QSize upright = detailSize(fixture.detail);
    const auto header = ViewDecoder::inspect(fixture.path);
    ASSERT_TRUE(header) << header.error().toStdString();
    EXPECT_EQ(header->size, upright);
    EXPECT_GE(header->orientation, 1);
    EXPECT_LE(header->orientation, 8);
    EXPECT_EQ(header->storedSize, header->orientation >= 5 ? upright.transposed() : upright);

    const auto rgb = ViewDecoder::readRgb16(fixture.path);
    ASSERT_TRUE(rgb) << rgb.error().toStdString();
    ASSERT_EQ(QSize(rgb->width, rgb->height), upright);
    const QImage sixteen = imageOf(*rgb);
    {
        SCOPED_TRACE("readRgb16");
        expectUprightCorners(sixteen);
    }
    const auto whole = ViewDecoder::readImage(fixture.path);
    ASSERT_TRUE(whole) << whole.error().toStdString();
    EXPECT_EQ(whole->convertToFormat(QImage::Format_RGB32), sixteen);
    for (const QSize& asked : {upright / 2, QSize(upright.width() / 2, upright.height()), upright / 4}) {
        SCOPED_TRACE(testing::Message() << "readImage at " << asked.width() << " x " << asked.height());
        const auto reduced = ViewDecoder::readImage(fixture.path, asked);
        ASSERT_TRUE(reduced) << reduced.error().toStdString();
        ASSERT_EQ(reduced->size(), asked);
        expectUprightCorners(*reduced);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ViewDecoderOriented, testing::ValuesIn(fixturesOf({"oriented"})),
                         caseName);

TEST(ViewFixturesTest, EveryClassHasFilesOfBothFormats) {
    for (const QString kind : {"read", "damaged", "foreign", "budget", "oriented"}) {
        SCOPED_TRACE(kind.toStdString());
        int jpeg = 0, png = 0;
        for (const ViewFixture& fixture : viewFixtures(kind)) {
            EXPECT_TRUE(QFileInfo(fixture.path).isFile()) << fixture.name.toStdString();
            jpeg += fixture.name.startsWith("jpeg-") || fixture.name.startsWith("orient-jpeg-");
            png += fixture.name.startsWith("png-") || fixture.name.startsWith("orient-png-");
        }
        if (kind != "foreign") {
            EXPECT_GT(jpeg, 0);
            EXPECT_GT(png, 0);
        } else {
            EXPECT_FALSE(viewFixtures(kind).empty());
        }
    }
}

// What a read of every kind gives: the pixels or the reason.
struct Outcome {
    std::vector<std::uint16_t> rgb;
    QImage reduced;
    QString reason;
    bool operator==(const Outcome&) const = default;
};

Outcome readEveryWay(const ViewFixture& fixture) {
    Outcome outcome;
    const auto rgb = ViewDecoder::readRgb16(fixture.path);
    const auto reduced = ViewDecoder::readImage(fixture.path, QSize(17, 11));
    if (rgb)
        outcome.rgb = rgb->rgb;
    else
        outcome.reason = rgb.error();
    if (reduced)
        outcome.reduced = *reduced;
    else
        outcome.reason += "; " + reduced.error();
    return outcome;
}

// Reads on many threads at once, the failing ones among them, give what
// reads one at a time give.
TEST(ViewDecoderTest, ReadsSideBySideGiveWhatReadsOneByOneGive) {
    // Pictures of gigabytes are left out: eight of them side by side would not fit.
    std::vector<ViewFixture> fixtures = fixturesOf({"read", "oriented", "damaged"});
    std::erase_if(fixtures, [](const ViewFixture& f) {
        const QSize size = detailSize(f.detail);
        return qint64(size.width()) * size.height() > 4'000'000;
    });
    ASSERT_FALSE(fixtures.empty());
    std::vector<Outcome> alone;
    for (const ViewFixture& fixture : fixtures)
        alone.push_back(readEveryWay(fixture));
    QList<ViewFixture> repeated;
    for (int round = 0; round < 4; ++round)
        repeated.append(QList<ViewFixture>(fixtures.begin(), fixtures.end()));
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    const QList<Outcome> together = QtConcurrent::blockingMapped(&pool, repeated, &readEveryWay);
    ASSERT_EQ(std::size_t(together.size()), fixtures.size() * 4);
    for (qsizetype i = 0; i < together.size(); ++i) {
        const std::size_t at = std::size_t(i) % fixtures.size();
        EXPECT_TRUE(together[i] == alone[at])
            << fixtures[at].name.toStdString() << ": " << together[i].reason.toStdString();
    }
}

// Files that are no regular files are refused for what they are, without
// waiting on a FIFO or reading a device without end; a link to a view reads.
TEST(ViewDecoderTest, OnlyRegularFilesAreRead) {
    for (const specialfiles::Kind& kind : specialfiles::irregularViews()) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(kind.make(dir.path(), "view.jpg"));
        const QString path = dir.filePath("view.jpg");
        const auto header = ViewDecoder::inspect(path);
        const auto rgb = ViewDecoder::readRgb16(path);
        const auto image = ViewDecoder::readImage(path, QSize(8, 8));
        specialfiles::releaseReaders(path);
        ASSERT_FALSE(header);
        ASSERT_FALSE(rgb);
        ASSERT_FALSE(image);
        for (const QString& reason : {header.error(), rgb.error(), image.error()})
            EXPECT_TRUE(reason.startsWith(kind.reason)) << reason.toStdString();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<ViewFixture> read = fixturesOf({"read"}, true);
    ASSERT_FALSE(read.empty());
    ASSERT_TRUE(specialfiles::makeLink(read.front().path, dir.filePath("link.jpg")));
    const auto linked = ViewDecoder::readRgb16(dir.filePath("link.jpg"));
    ASSERT_TRUE(linked) << linked.error().toStdString();
    EXPECT_EQ(linked->rgb, ViewDecoder::readRgb16(read.front().path)->rgb);
    const auto missing = ViewDecoder::readImage(dir.filePath("missing.jpg"));
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());
}

// Under a PATH of nothing but fake interpreters and converters, each of which
// leaves a mark, reading every foreign and damaged file starts none of them
// and writes nothing beside the fixtures.
TEST(ViewDecoderTest, ForeignFilesStartNoOtherProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath("bin");
    const QString marks = dir.filePath("started");
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char* name :
         {"gs",     "gsx",      "gsc",          "ghostscript", "html2ps",  "gm",       "convert",
          "magick", "identify", "rsvg-convert", "rsvg",        "inkscape", "dcraw",    "ufraw-batch",
          "ffmpeg", "potrace",  "xdg-open",     "curl",        "wget",     "pdftoppm", "mogrify"}) {
        QFile script(bin + "/" + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$0 $*\" >> '%1'\n").arg(marks).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", bin);

    // The fakes do leave their mark when started.
    QProcess check;
    check.setProcessEnvironment(environment);
    check.start("/bin/sh", {"-c", "gs -v"});
    ASSERT_TRUE(check.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(marks));
    ASSERT_TRUE(QFile::remove(marks));

    QStringList paths;
    for (const ViewFixture& fixture : fixturesOf({"foreign", "damaged"}))
        paths << fixture.path;
    ASSERT_FALSE(paths.isEmpty());
    const QStringList before = QDir(viewFixtureFolder()).entryList(QDir::Files);
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setWorkingDirectory(dir.path());
    helper.start(TESSALOOM_VIEW_READ_HELPER, paths);
    ASSERT_TRUE(helper.waitForFinished(120000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(helper.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), paths.size());
    for (const QString& line : lines) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 5) << line.toStdString();
        // A damaged file's header may be whole; no read of it is.
        for (int i = 2; i < fields.size(); ++i)
            EXPECT_NE(fields[i].toStdString(), "ok") << line.toStdString();
    }
    QFile started(marks);
    EXPECT_FALSE(started.exists()) << (started.open(QIODevice::ReadOnly) ? started.readAll().toStdString()
                                                                         : "");
    EXPECT_EQ(QDir(viewFixtureFolder()).entryList(QDir::Files), before);
    EXPECT_FALSE(QFile::exists(viewFixtureFolder() + "/../foreign-written.png"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}
} // namespace
