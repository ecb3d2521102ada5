/*
 * Writes small charts of flat colour patches with different colour profiles or EXIF data, reads
 * them back through ViewDecoder and checks that the colours survive. Chart samples are converted
 * with lcms2 into the space of a view, written by libjpeg or Qt, and read back as 16-bit RGB or as
 * a QImage. Where numbers may differ, both sides are turned into Lab and compared by distance;
 * where no conversion may happen, samples must be equal. The remaining tests cover unusable
 * profiles and their log line, the space chosen for a print, and the Adobe RGB profile made in
 * code. Several tests need the system's installed ICC profiles.
 */
#include "viewdecoder/colour/colourprofile.h"
#include "viewdecoder/viewdecoder.h"

#include "support/colourcharts.h"
#include "support/exifviews.h"
#include "support/messagelog.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>

namespace {
const QString ProfileFolder = QStringLiteral("/usr/share/color/icc/colord/");

// A file that cannot be opened gives an empty array, which other helpers here take to mean "no
// profile" or sRGB. A test that depends on a certain profile has to check for that itself.
QByteArray profileBytes(const QString& name) {
    QFile file(ProfileFolder + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Colours inside sRGB, and so inside every wider space: greys, skin, muted
// primaries, as 8-bit samples.
const std::vector<std::array<std::uint8_t, 3>> Patches = {
    {128, 128, 128}, {200, 150, 120}, {180, 60, 50}, {60, 140, 70},
    {50, 70, 160},   {230, 220, 90},  {30, 30, 30},  {240, 240, 240},
};
// With halved chroma, JPEG codes colour in units of 16 x 16 pixels, so a patch of this size fills
// whole units and does not bleed into its neighbour. Eight patches make a chart of 128 x 16.
constexpr int PatchSide = 16;

// Built in row order: each of the 16 rows runs through all patches, 16 pixels apiece, which gives
// 384 samples a row and 6144 altogether.
std::vector<std::uint8_t> chartSamples() {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < PatchSide; ++y)
        for (const auto& patch : Patches)
            for (int x = 0; x < PatchSide; ++x)
                samples.insert(samples.end(), patch.begin(), patch.end());
    return samples;
}

int chartWidth() { return int(Patches.size()) * PatchSide; }

// The chart's samples through an sRGB-to-target transform, 8 bits, for a
// view whose colours are the chart's in another space.
std::vector<std::uint8_t> samplesIn(const QByteArray& icc, cmsUInt32Number format, int channels) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE target = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    // The source side is fixed to 8-bit sRGB, the form of chartSamples. The format must agree with
    // both the profile's colour space and the channel count, because the output buffer is sized
    // from channels while lcms2 writes what the format says.
    cmsHTRANSFORM transform =
        cmsCreateTransform(srgb, TYPE_RGB_8, target, format, INTENT_RELATIVE_COLORIMETRIC, 0);
    const std::vector<std::uint8_t> rgb = chartSamples();
    std::vector<std::uint8_t> out(rgb.size() / 3 * std::size_t(channels));
    cmsDoTransform(transform, rgb.data(), out.data(), cmsUInt32Number(rgb.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(target);
    cmsCloseProfile(srgb);
    return out;
}

bool writeJpeg(const QString& path, const std::vector<std::uint8_t>& samples, int components,
               const QByteArray& icc) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before the compressor is created, since creation already
    // reports through it. The standard handler ends the program on a fatal error, so the false
    // results of this function stand for a file that could not be opened or closed.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(chartWidth());
    info.image_height = PatchSide;
    info.input_components = components;
    // Set before jpeg_set_defaults, which derives the file's own colour space and its component
    // settings from this value.
    info.in_color_space = components == 4 ? JCS_CMYK : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The profile goes out as markers, which belong after jpeg_start_compress and before the first
    // scanline. The library splits a profile too long for one marker over several.
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    while (info.next_scanline < info.image_height) {
        // libjpeg takes a pointer to non-const samples but only reads them when compressing, hence
        // the cast. next_scanline moves on with each written row, and that also ends the loop.
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) +
                       std::size_t(info.next_scanline) * std::size_t(chartWidth()) * std::size_t(components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// A PNG (8-bit) or TIFF (16-bit) through Qt, which embeds the image's colour space.
bool writeQt(const QString& path, const std::vector<std::uint8_t>& rgb, const QByteArray& icc, bool sixteen) {
    // QColor widens its 8-bit values, so in the 16-bit image 128 becomes 128 * 257 = 32896 and the
    // chart keeps its colours in either depth.
    QImage image(chartWidth(), PatchSide, sixteen ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p =
                rgb.data() + (std::size_t(y) * std::size_t(image.width()) + std::size_t(x)) * 3;
            image.setPixelColor(x, y, QColor(p[0], p[1], p[2]));
        }
    // This labels the image without converting its pixels, so rgb must already hold numbers in the
    // profile's space. An empty array leaves the image untagged.
    if (!icc.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(icc));
    return image.save(path);
}

// Must stay three doubles in this order: labOf lets lcms2 write its TYPE_Lab_DBL pixels straight
// into a vector of these.
struct Lab {
    double l, a, b;
};

// CIELAB (D50) of samples in a profile's space (sRGB when empty).
std::vector<Lab> labOf(const QByteArray& icc, const void* samples, int count,
                       cmsUInt32Number format = TYPE_RGB_16) {
    cmsHPROFILE source = icc.isEmpty() ? cmsCreate_sRGBProfile()
                                       : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The format describes what the untyped samples pointer leads to, and count is in pixels, not
    // samples. A pair that does not match the memory would be read wrongly without a compile
    // error.
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, format, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    std::vector<Lab> out(static_cast<std::size_t>(count));
    cmsDoTransform(transform, samples, out.data(), cmsUInt32Number(count));
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(source);
    return out;
}

// The plain Euclidean distance in Lab: differences of 1, 2 and 2 give 3.
double deltaE(const Lab& x, const Lab& y) { return std::hypot(x.l - y.l, x.a - y.a, x.b - y.b); }

// The 16-bit samples of each patch's centre pixel.
std::vector<std::uint16_t> centres(const ViewDecoder::Rgb16& picture) {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < Patches.size(); ++i) {
        // The centre lies farthest from the patch borders, where compression could mix colours.
        // Patch 2 is read at x = 2 * 16 + 8 = 40, in row 8.
        const std::size_t x = i * PatchSide + PatchSide / 2;
        const std::uint16_t* p =
            picture.rgb.data() + (std::size_t(PatchSide / 2) * std::size_t(picture.width) + x) * 3;
        out.insert(out.end(), p, p + 3);
    }
    return out;
}

// The colours of a view's patches: its samples at their centres through its profile.
std::vector<Lab> viewLab(const QByteArray& icc, const std::vector<std::uint8_t>& samples, int channels) {
    // 16 bits a sample: the engine converts no 8-bit inverted inks to floating point.
    std::vector<std::uint16_t> centre;
    for (std::size_t i = 0; i < Patches.size(); ++i) {
        const std::size_t x = i * PatchSide + PatchSide / 2;
        const std::uint8_t* p =
            samples.data() +
            (std::size_t(PatchSide / 2) * std::size_t(chartWidth()) + x) * std::size_t(channels);
        // Four-channel samples are stored inverted, with 0 for full ink, while TYPE_CMYK_16
        // expects 0 for no ink, so they are turned round first. A stored 200 becomes 55 * 257 =
        // 14135; a grey or RGB 200 becomes 51400.
        for (int c = 0; c < channels; ++c)
            centre.push_back(std::uint16_t((channels == 4 ? 255 - p[c] : p[c]) * 257));
    }
    const cmsUInt32Number format = channels == 4 ? TYPE_CMYK_16 : channels == 1 ? TYPE_GRAY_16 : TYPE_RGB_16;
    return labOf(icc, centre.data(), int(Patches.size()), format);
}

double largestDeltaE(const std::vector<Lab>& a, const std::vector<Lab>& b) {
    // Returns the worst patch, not the average, so one wrong colour among many good ones is enough
    // to fail. The second list must be at least as long as the first.
    double largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, deltaE(a[i], b[i]));
    return largest;
}

// GoogleTest makes a new object for each test, so each has its own temporary directory, removed
// with the object. Equal file names in two tests do not meet. A failed check in SetUp keeps the
// test body from running.
class ViewColoursTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

struct TaggedView {
    const char* name;
    const char* profile;
    int channels; // 3 RGB; 1 grey, 4 CMYK (JPEG only)
    bool sixteen; // TIFF through Qt
};

// A view of the chart in the profile's space: its numbers differ from the
// chart's, its colours do not.
QString writeTagged(const QString& path, const TaggedView& view, QByteArray& icc,
                    std::vector<std::uint8_t>& samples) {
    // Gives an empty string on success and otherwise the message that the caller's assertion
    // prints. The icc and samples arguments are outputs: the profile embedded and the numbers as
    // they were before compression.
    icc = profileBytes(view.profile);
    if (icc.isEmpty())
        return QStringLiteral("missing profile ") + view.profile;
    // The reversed CMYK format writes full ink as 0, the way these JPEG files store it; viewLab
    // undoes that when it works out the expected colours.
    const cmsUInt32Number format = view.channels == 4   ? TYPE_CMYK_8_REV
                                   : view.channels == 1 ? TYPE_GRAY_8
                                                        : TYPE_RGB_8;
    samples = samplesIn(icc, format, view.channels);
    // The ending of the path chooses the writer. writeQt takes three samples a pixel, so grey and
    // CMYK cases must have a .jpg name.
    const bool written = path.endsWith(".jpg") ? writeJpeg(path, samples, view.channels, icc)
                                               : writeQt(path, samples, icc, view.sixteen);
    return written ? QString() : QStringLiteral("cannot write ") + path;
}
} // namespace

TEST_F(ViewColoursTest, ATaggedViewIsReadWithTheColoursItsProfileGivesIt) {
    const TaggedView cases[] = {
        {"adobe.jpg", "AdobeRGB1998.icc", 3, false},        {"prophoto.png", "ProPhotoRGB.icc", 3, false},
        {"adobe16.tif", "AdobeRGB1998.icc", 3, true},       {"swop.jpg", "SWOP_TR005_coated_5.icc", 4, false},
        {"grey.jpg", "../ghostscript/sgray.icc", 1, false},
    };
    for (const TaggedView& view : cases) {
        SCOPED_TRACE(view.name);
        QByteArray icc;
        std::vector<std::uint8_t> samples;
        const QString path = file(view.name);
        ASSERT_EQ(writeTagged(path, view, icc, samples), QString());
        // The expected colours come from the samples that went into the file, not from reading it
        // back, so an error in the decoder cannot appear on both sides.
        const std::vector<Lab> colours = viewLab(icc, samples, view.channels);
        const auto header = ViewDecoder::inspect(path);
        ASSERT_TRUE(header.has_value()) << header.error().toStdString();
        // The embedded profile has to come back byte for byte, not merely as one with similar
        // colours.
        EXPECT_EQ(header->profile.icc(), icc);
        EXPECT_FALSE(header->profile.isSrgb());

        // Into sRGB: the chart's own colours come back.
        const auto srgb = ViewDecoder::readRgb16(path);
        ASSERT_TRUE(srgb.has_value()) << srgb.error().toStdString();
        const std::vector<std::uint16_t> srgbCentres = centres(*srgb);
        // The empty profile makes labOf read the samples as sRGB. The distance of 1.5 leaves room
        // for 8-bit rounding and JPEG loss, but not for a profile that was skipped: the same
        // numbers read as sRGB mean other colours.
        EXPECT_LT(largestDeltaE(labOf({}, srgbCentres.data(), int(Patches.size())), colours), 1.5);

        // The picture has three samples a pixel, and a grey or CMYK profile describes one or four
        // channels, so it cannot be the space of the result.
        if (view.channels != 3)
            continue;
        // Into its own space: the numbers as stored, the colours the same.
        const auto own = ViewDecoder::readRgb16(path, {}, 0, header->profile);
        ASSERT_TRUE(own.has_value());
        // The source's own rows serve as the measure here. The samples first written would not do
        // for an exact comparison, since JPEG has already changed them a little.
        const auto stored = ViewDecoder::openSource(path);
        ASSERT_TRUE(stored.has_value());
        std::vector<std::uint16_t> storedRow;
        QString reason;
        (*stored)->decode(
            [&storedRow](int y, const std::uint16_t* rgb) {
                if (y == PatchSide / 2)
                    storedRow.assign(rgb, rgb + std::size_t(chartWidth()) * 3);
            },
            reason);
        const std::vector<std::uint16_t> ownCentres = centres(*own);
        // Sample c of patch i stands at i * 3 + c among the centres and at (i * 16 + 8) * 3 + c in
        // the stored row; patch 2, channel 1 compares 7 with 121. Equality without tolerance shows
        // that no transform was applied.
        for (std::size_t i = 0; i < Patches.size(); ++i)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_EQ(ownCentres[i * 3 + c], storedRow[(i * PatchSide + PatchSide / 2) * 3 + c]);
        EXPECT_LT(largestDeltaE(labOf(icc, ownCentres.data(), int(Patches.size())), colours), 1.5);

        // The window's picture is sRGB.
        const auto image = ViewDecoder::readImage(path);
        ASSERT_TRUE(image.has_value());
        // Pixel (8, 8) is the centre of the first patch, the grey 128, 128, 128; two levels are
        // allowed for rounding.
        const QRgb shown = image->pixel(PatchSide / 2, PatchSide / 2);
        EXPECT_NEAR(qRed(shown), Patches[0][0], 2);
        EXPECT_NEAR(qGreen(shown), Patches[0][1], 2);
        EXPECT_NEAR(qBlue(shown), Patches[0][2], 2);
    }
}

TEST_F(ViewColoursTest, AnSrgbTaggedViewGivesTheSamePixelsAsAnUntaggedOne) {
    const std::vector<std::uint8_t> rgb = chartSamples();
    ASSERT_TRUE(writeQt(file("untagged.png"), rgb, {}, false));
    ASSERT_TRUE(writeQt(file("srgb.png"), rgb, profileBytes("sRGB.icc"), false));
    ASSERT_TRUE(writeJpeg(file("untagged.jpg"), rgb, 3, {}));
    ASSERT_TRUE(writeJpeg(file("srgb.jpg"), rgb, 3, profileBytes("sRGB.icc")));
    const auto adobe = ColourProfile::fromIcc(profileBytes("AdobeRGB1998.icc"));
    ASSERT_TRUE(adobe.has_value());
    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const QString untagged = file(QString("untagged.%1").arg(format));
        const QString tagged = file(QString("srgb.%1").arg(format));
        EXPECT_TRUE(ViewDecoder::inspect(tagged)->profile.isSrgb());
        // The destinations are no profile, sRGB and Adobe RGB. The samples must match exactly, so
        // an sRGB tag may not send pixels through a conversion that is nearly the identity, and an
        // untagged view has to enter the Adobe RGB conversion as sRGB.
        for (const ColourProfile& into : {ColourProfile(), ColourProfile::srgb(), *adobe})
            EXPECT_EQ(ViewDecoder::readRgb16(tagged, {}, 0, into)->rgb,
                      ViewDecoder::readRgb16(untagged, {}, 0, into)->rgb);
    }
}

TEST_F(ViewColoursTest, AProfileThatCannotBeUsedIsIgnoredWithOneLineInTheLog) {
    const QByteArray adobe = profileBytes("AdobeRGB1998.icc");
    // The edits below write into the first 140 bytes, and the shortest cut keeps 100, so the
    // profile has to be there and be longer than that.
    ASSERT_GT(adobe.size(), 300);
    QByteArray pointingOutside = adobe;
    // The first tag's offset, past the end of the profile.
    const quint32 outside = qToBigEndian(quint32(adobe.size() + 4096));
    // An ICC profile starts with a 128-byte header and a 4-byte tag count. The entries after it
    // hold signature, offset and size, 4 bytes each, so the first offset stands at 132 + 4. ICC
    // numbers are big-endian.
    std::memcpy(pointingOutside.data() + 132 + 4, &outside, 4);
    QByteArray manyTags = adobe;
    const quint32 count = qToBigEndian(quint32(0x7fffffff));
    std::memcpy(manyTags.data() + 128, &count, 4);
    QByteArray huge = adobe;
    // Appends 6291456 bytes behind an otherwise whole profile. The length in its header stays as
    // it was and no longer agrees with the data.
    huge.append(QByteArray(6 << 20, '\x5a'));
    const struct {
        const char* name;
        QByteArray icc;
    } damaged[] = {
        {"cut short", adobe.left(100)},
        {"cut in its tags", adobe.left(adobe.size() / 2)},
        {"CMYK on RGB pixels", profileBytes("SWOP_TR005_coated_5.icc")},
        {"not a profile", QByteArray(4000, '\x01')},
        {"a tag outside", pointingOutside},
        {"a tag count past its end", manyTags},
        {"six megabytes", huge},
    };
    const std::vector<std::uint8_t> rgb = chartSamples();
    ASSERT_TRUE(writeJpeg(file("plain.jpg"), rgb, 3, {}));
    // The yardstick for profiles that are refused: the same samples written with the same settings
    // but no profile, so ignoring the profile must give identical pixels.
    const auto plain = ViewDecoder::readRgb16(file("plain.jpg"));
    ASSERT_TRUE(plain.has_value());
    int index = 0;
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        // A name of its own for each case ties the log lines to it, as they are found below by the
        // path they contain.
        const QString path = file(QString("damaged-%1.jpg").arg(index++));
        ASSERT_TRUE(writeJpeg(path, rgb, 3, c.icc));
        // Made before the first read, so that it catches what inspect reports, and anew for each
        // case.
        const MessageLog log;
        const auto header = ViewDecoder::inspect(path);
        ASSERT_TRUE(header.has_value());
        const bool usable = !header->profile.isNull();
        const auto read = ViewDecoder::readRgb16(path);
        const auto image = ViewDecoder::readImage(path);
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(image.has_value());
        // Just one case may turn out usable, the one whose profile is whole at its start. If
        // another gets here, its name fails the comparison. There is nothing to compare with the
        // plain picture then, because the profile was applied.
        if (usable) {
            // The engine may read a profile whose extra bytes it never looks at.
            EXPECT_STREQ(c.name, "six megabytes");
            continue;
        }
        EXPECT_EQ(read->rgb, plain->rgb);
        // The file has been read three times by now, by inspect, readRgb16 and readImage, yet the
        // log may hold a single line about it.
        EXPECT_EQ(log.lines().filter("Ignoring the colour profile of view " + path).size(), 1);
    }
}

TEST_F(ViewColoursTest, AnUntaggedCmykViewKeepsItsFormula) {
    std::vector<std::uint8_t> cmyk;
    const std::vector<std::uint8_t> rgb = chartSamples();
    // With the inks inverted, the formula multiplies an ink by black: 200 * 255 / 255 = 200, so
    // full-scale K leaves the red, green and blue numbers as they are.
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // Inverted inks whose formula gives the chart back: C = R, K = 255.
        cmyk.insert(cmyk.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    }
    ASSERT_TRUE(writeJpeg(file("cmyk.jpg"), cmyk, 4, {}));
    ASSERT_TRUE(writeJpeg(file("rgb.jpg"), rgb, 3, {}));
    const auto header = ViewDecoder::inspect(file("cmyk.jpg"));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->colours, ViewSource::Colours::Cmyk);
    EXPECT_TRUE(header->profile.isNull());
    const auto read = ViewDecoder::readRgb16(file("cmyk.jpg"));
    ASSERT_TRUE(read.has_value());
    const std::vector<std::uint16_t> got = centres(*read);
    // Dividing by 257 brings 16 bits back to the 0 to 255 scale of the patches; the two levels
    // allowed cover the JPEG loss.
    for (std::size_t i = 0; i < Patches.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(got[i * 3 + c] / 257.0, Patches[i][c], 2.0);
}

TEST_F(ViewColoursTest, ThePrintTakesTheFirstRgbViewsSpace) {
    const auto adobe = ColourProfile::fromIcc(profileBytes("AdobeRGB1998.icc"));
    const auto swop = ColourProfile::fromIcc(profileBytes("SWOP_TR005_coated_5.icc"));
    ASSERT_TRUE(adobe && swop);
    using Colours = ViewSource::Colours;
    // Fills in just the colours and the profile; the rest of the header keeps its defaults. The
    // cases need no files, since commonSpaceOf works on headers.
    const auto view = [](Colours colours, const ColourProfile& profile) {
        ViewDecoder::Header header;
        header.colours = colours;
        header.profile = profile;
        return header;
    };
    const struct {
        const char* name;
        QList<ViewDecoder::Header> views;
        bool adobe;
    } cases[] = {
        {"all Adobe RGB", {view(Colours::Rgb, *adobe), view(Colours::Rgb, *adobe)}, true},
        {"untagged first", {view(Colours::Rgb, {}), view(Colours::Rgb, *adobe)}, false},
        {"CMYK first", {view(Colours::Cmyk, *swop), view(Colours::Rgb, *adobe)}, true},
        {"grey first", {view(Colours::Grey, {}), view(Colours::Rgb, *adobe)}, true},
        {"only CMYK", {view(Colours::Cmyk, *swop)}, false},
        {"none", {}, false},
    };
    // The first RGB view decides, whatever follows it, and an untagged one decides for sRGB. Grey
    // and CMYK views before it are passed over, and a list without an RGB view falls back to sRGB.
    // The two checks are opposites, so a result that is neither space fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ColourProfile space = ViewDecoder::commonSpaceOf(c.views);
        EXPECT_EQ(space.sameAs(*adobe), c.adobe);
        EXPECT_EQ(space.isSrgb(), !c.adobe);
    }
}

// A view without a profile whose EXIF names Adobe RGB is an Adobe RGB view in
// each format: its header, its rows in its own space as stored, and its own
// colours carried for a picture made from it alone. CMYK pixels, which an
// RGB space cannot describe, keep their formula; a profile that cannot be
// used gives way to the EXIF.
TEST_F(ViewColoursTest, AViewWhoseExifNamesAdobeRgbIsAnAdobeRgbView) {
    const QByteArray adobe = ColourCharts::profile(ColourCharts::Space::AdobeRgb);
    const ColourCharts::Raster raster = ColourCharts::chart(adobe, PatchSide);
    const ExifViews::Exif r03{0xFFFF, "R03"};
    for (const char* suffix : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(suffix);
        const QString path = file(QString("camera.%1").arg(suffix));
        // The empty argument leaves the file without an ICC profile, so the EXIF is the only thing
        // that can tell the decoder that these numbers are Adobe RGB.
        ASSERT_TRUE(ExifViews::write(path, raster, {}, r03));
        const auto header = ViewDecoder::inspect(path);
        ASSERT_TRUE(header.has_value()) << header.error().toStdString();
        EXPECT_EQ(header->profile.description(), "Adobe RGB (1998)");
        EXPECT_TRUE(ViewDecoder::rgbSpaceOf(*header).sameAs(ColourProfile::adobeRgb()));

        const auto own = ViewDecoder::readRgb16(path, {}, 0, ColourProfile::adobeRgb());
        ASSERT_TRUE(own.has_value());
        // The raster keeps its samples on the 0 to 255 scale, though in 16-bit words, so the
        // decoded ones are divided by 257 before they are compared.
        const std::uint16_t* stored = raster.pixel(PatchSide / 2, PatchSide / 2);
        const std::uint16_t* read =
            own->rgb.data() +
            (std::size_t(PatchSide / 2) * std::size_t(own->width) + std::size_t(PatchSide / 2)) * 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(read[c] / 257.0, stored[c], 1.0);

        const auto image = ViewDecoder::readImageInOwnColours(path);
        ASSERT_TRUE(image.has_value());
        // The picture has to carry the made Adobe RGB profile as its colour space. The second
        // check shows that this differs from sRGB, so the first cannot be met by a picture tagged
        // as plain sRGB.
        EXPECT_EQ(image->colorSpace(), QColorSpace::fromIccProfile(ColourProfile::adobeRgb().icc()));
        EXPECT_NE(image->colorSpace(), QColorSpace(QColorSpace::SRgb));
    }

    const QString cmyk = file("cmyk.jpg");
    ASSERT_TRUE(
        ExifViews::write(cmyk, ColourCharts::chart(ColourCharts::cmykProfile(), PatchSide), {}, {2, {}}));
    EXPECT_TRUE(ViewDecoder::inspect(cmyk)->profile.isNull());

    const QString damaged = file("damaged.jpg");
    // Half a profile cannot be used, but the EXIF is still there. The profile has to be dropped
    // with one log line, and the header must then describe Adobe RGB instead of having no profile.
    ASSERT_TRUE(ExifViews::write(damaged, raster, adobe.left(adobe.size() / 2), r03));
    const MessageLog log;
    EXPECT_EQ(ViewDecoder::inspect(damaged)->profile.description(), "Adobe RGB (1998)");
    EXPECT_EQ(log.lines().filter("Ignoring the colour profile of view " + damaged).size(), 1);
    EXPECT_TRUE(log.contains("it is read as Adobe RGB (1998)")) << log.lines().join("\n").toStdString();
}

// Adobe RGB (1998) made from its published definition has the colours of
// another maker's profile of it, and is the same bytes at every call.
TEST(MadeProfilesTest, AdobeRgbIsThePublishedSpace) {
    const QByteArray colord = profileBytes("AdobeRGB1998.icc");
    // Without this check a missing file would go unnoticed as such: labOf takes an empty profile
    // for sRGB, and the comparison below would measure against the wrong space.
    ASSERT_FALSE(colord.isEmpty());
    const ColourProfile adobe = ColourProfile::adobeRgb();
    EXPECT_EQ(adobe.description(), "Adobe RGB (1998)");
    EXPECT_FALSE(adobe.isSrgb());
    EXPECT_EQ(adobe.space(), ColourProfile::Space::Rgb);
    // Five levels a channel, 0, 16383, 32767, 49151 and 65535, make 125 colours. They include
    // black, white and the pure primaries, where a wrong primary or white point shows most.
    std::vector<std::uint16_t> grid;
    for (int r = 0; r <= 4; ++r)
        for (int g = 0; g <= 4; ++g)
            for (int b = 0; b <= 4; ++b)
                grid.insert(grid.end(), {std::uint16_t(r * 65535 / 4), std::uint16_t(g * 65535 / 4),
                                         std::uint16_t(b * 65535 / 4)});
    const int count = int(grid.size() / 3);
    EXPECT_LT(largestDeltaE(labOf(adobe.icc(), grid.data(), count), labOf(colord, grid.data(), count)), 0.5);
    // Takes the white point, the red, green and blue primaries as x, y pairs, the exponent 563 /
    // 256 = 2.19921875 and the description. Comparing bytes means that nothing that changes
    // between calls, such as a creation time in the header, may enter the profile.
    EXPECT_EQ(
        ColourProfile::made(
            {{0.3127, 0.3290}, {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, 563.0 / 256.0, "Adobe RGB (1998)"})
            .icc(),
        adobe.icc());
}
