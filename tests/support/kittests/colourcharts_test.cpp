/*
 * Round-trips a colour chart through each image format and checks that both the profile and the
 * colours survive. The parameterized test builds the chart from the case's profile, writes it into
 * a temporary folder, reads it back and compares Lab values patch by patch, once with the raster
 * before writing and once with the sRGB reference. The second test works on the profiles alone and
 * needs no file.
 */
#include "support/colourcharts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The name becomes the file name, and its .jpg ending also selects the looser tolerance further
// down. With cmyk set, space is not read.
struct ChartCase {
    const char* name;
    ColourCharts::Space space;
    bool cmyk;
    int bits;
};

class ColourChartsFileTest : public testing::TestWithParam<ChartCase> {};

} // namespace

// A chart written with its profile gives the profile back, and its colours
// read through it are the sRGB chart's, in every format.
TEST_P(ColourChartsFileTest, CarriesItsProfileAndShowsTheSrgbChart) {
    const ChartCase& c = GetParam();
    const QByteArray icc = c.cmyk ? ColourCharts::cmykProfile() : ColourCharts::profile(c.space);
    // Only a missing CMYK profile is a reason to skip; an empty RGB profile fails at the assertion
    // that follows.
    if (c.cmyk && icc.isEmpty())
        GTEST_SKIP() << "no CMYK profile installed";
    ASSERT_FALSE(icc.isEmpty());
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/colourcharts-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    const ColourCharts::Raster chart = ColourCharts::chart(icc, 16, c.bits);
    ASSERT_EQ(chart.channels, c.cmyk ? 4 : 3);
    ASSERT_TRUE(ColourCharts::write(path, chart, icc));

    EXPECT_EQ(ColourCharts::embeddedProfile(path), icc);
    const ColourCharts::Raster read = ColourCharts::read(path);
    EXPECT_EQ(read.bits, c.bits);
    EXPECT_EQ(read.channels, chart.channels);
    const QList<QPoint> centres = ColourCharts::patchCentres(16);
    const std::vector<ColourCharts::Lab> labs = ColourCharts::labsAt(path, centres);
    const std::vector<ColourCharts::Lab> written = ColourCharts::labsAt(chart, icc, centres);
    const std::vector<ColourCharts::Lab> srgb = ColourCharts::srgbPatchLabs();
    // The loop runs to labs.size() and indexes all three lists, so differing sizes must end the
    // test here.
    ASSERT_EQ(labs.size(), srgb.size());
    ASSERT_EQ(written.size(), srgb.size());
    // A JPEG's own YCbCr rounds. A press prints the skin tones and greys,
    // but neither sRGB's black nor its strong or random colours.
    const bool jpeg = QString::fromLatin1(c.name).endsWith(QLatin1String(".jpg"));
    for (size_t i = 0; i < labs.size(); ++i) {
        // This compares the file with its own source raster, so it measures the loss of writing
        // and reading alone; the check after it measures the conversion into the profile.
        EXPECT_LT(ColourCharts::deltaE(labs[i], written[i]), jpeg ? 1.5 : 0.01) << "patch " << i;
        // For CMYK the second check covers patches 8 to 15 and 17 to 23, fifteen in all; an RGB
        // case checks every patch.
        if (!c.cmyk || (i >= 8 && i < 24 && i != 16)) {
            EXPECT_LT(ColourCharts::deltaE(written[i], srgb[i]), c.cmyk ? 4.0 : 1.0) << "patch " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ColourChartsFileTest,
                         testing::Values(ChartCase{"adobe.jpg", ColourCharts::Space::AdobeRgb, false, 8},
                                         ChartCase{"p3.png", ColourCharts::Space::DisplayP3, false, 8},
                                         ChartCase{"srgb16.png", ColourCharts::Space::Srgb, false, 16},
                                         ChartCase{"prophoto.tif", ColourCharts::Space::ProPhoto, false, 16},
                                         ChartCase{"cmyk.jpg", ColourCharts::Space::Srgb, true, 8},
                                         ChartCase{"cmyk.tif", ColourCharts::Space::Srgb, true, 8}),
                         [](const testing::TestParamInfo<ChartCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, so "adobe.jpg" becomes "adobe_jpg".
                             QString name = QString::fromLatin1(info.param.name);
                             return name.replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
                         });

// The profiles describe themselves and differ where their spaces do.
TEST(ColourChartsTest, ProfilesAreRgbAndDistinct) {
    const QByteArray adobe = ColourCharts::profile(ColourCharts::Space::AdobeRgb);
    const QByteArray p3 = ColourCharts::profile(ColourCharts::Space::DisplayP3);
    const QByteArray prophoto = ColourCharts::profile(ColourCharts::Space::ProPhoto);
    for (const QByteArray& icc : {adobe, p3, prophoto})
        EXPECT_EQ(ColourCharts::spaceOf(icc), "RGB ");
    // The name may be stored as plain or as 16-bit text. The explicit length of 9 keeps the zero
    // bytes between the letters; without it the search text would end after the "A".
    EXPECT_TRUE(adobe.contains("Adobe RGB (1998)") || adobe.contains(QByteArray("A\0d\0o\0b\0e", 9)));
    EXPECT_NE(adobe, p3);
    EXPECT_NE(p3, prophoto);
    // Through its own profile, a saturated green of Adobe RGB is no sRGB green.
    ColourCharts::Raster green{1, 1, 3, 8, {0, 255, 0}};
    const auto inAdobe = ColourCharts::labsAt(green, adobe, {QPoint(0, 0)}, 0);
    const auto inSrgb = ColourCharts::labsAt(green, {}, {QPoint(0, 0)}, 0);
    ASSERT_EQ(inAdobe.size(), 1u);
    ASSERT_EQ(inSrgb.size(), 1u);
    EXPECT_GT(ColourCharts::deltaE(inAdobe[0], inSrgb[0]), 10.0);
}
