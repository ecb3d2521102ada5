#include "common/imageutils.h"

#include "support/chartviews.h"
#include "viewdecoder/colour/colourprofile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int PatchSide = 24;

using ChartViews::Profile;

// Every chart view written once into a folder of the test's own.
class ImageColoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const ChartViews::View& view : ChartViews::views())
            ASSERT_TRUE(ChartViews::write(path(view), view, PatchSide)) << view.name;
    }

    QString path(const ChartViews::View& view) const {
        return m_dir.filePath(QString::fromLatin1(view.name));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // What the file shows through its own profile.
    std::vector<ColourCharts::Lab> fileLabs(const ChartViews::View& view) const {
        return ColourCharts::labsAt(path(view), ColourCharts::patchCentres(PatchSide));
    }

    static std::vector<ColourCharts::Lab> shown(const QImage& image) {
        return ChartViews::labsOf(image, ChartViews::centresIn(image.size(), PatchSide));
    }

    static bool taggedOtherThanSrgb(const QImage& image) {
        return image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb;
    }

    QTemporaryDir m_dir{QDir::tempPath() + "/tessaloom-imagecolours-XXXXXX"};
};

// The blob of a picture as a file, to read what it embeds.
QString written(const QByteArray& blob, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(blob) != blob.size())
        return QString();
    return path;
}

QByteArray pngBlob(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

} // namespace

// The window's loaders give the screen sRGB, whatever profile the view
// carries: the colours the file shows through it.
TEST_F(ImageColoursTest, TheWindowsLoadersGiveSrgb) {
    for (const ChartViews::View& view : ChartViews::views()) {
        SCOPED_TRACE(view.name);
        const std::vector<ColourCharts::Lab> expected = fileLabs(view);
        const QImage fitted = ImageUtils::loadImage(path(view), 100, Qt::KeepAspectRatio);
        const QImage whole = ImageUtils::readImage(path(view));
        const QImage pixmap = ImageUtils::loadPixmap(path(view), 150, Qt::KeepAspectRatio).toImage();
        for (const QImage& image : {fitted, whole, pixmap}) {
            ASSERT_FALSE(image.isNull());
            EXPECT_FALSE(taggedOtherThanSrgb(image));
            EXPECT_LT(ChartViews::largestDeltaE(shown(image), expected), 3.0);
        }
    }
}

// A view read in its own colours holds its stored values with its profile,
// which the program's blobs carry and which the screen shows in sRGB. A view
// of no RGB space of its own comes in sRGB.
TEST_F(ImageColoursTest, OwnColoursTravelInBlobsAndShowInSrgb) {
    for (const ChartViews::View& view : ChartViews::views()) {
        SCOPED_TRACE(view.name);
        const std::vector<ColourCharts::Lab> expected = fileLabs(view);
        const QImage own = ImageUtils::readImageInOwnColours(path(view));
        ASSERT_FALSE(own.isNull());
        if (ChartViews::ownRgb(view)) {
            EXPECT_EQ(own.colorSpace().iccProfile(), ChartViews::icc(view.profile));
            const ColourCharts::Raster stored = ColourCharts::read(path(view));
            const QPoint centre = ColourCharts::patchCentre(1, PatchSide);
            const int full = stored.bits == 8 ? 255 : 65535;
            EXPECT_NEAR(qRed(own.pixel(centre)), stored.pixel(centre.x(), centre.y())[0] * 255 / full, 1);
        } else {
            EXPECT_FALSE(taggedOtherThanSrgb(own));
        }
        EXPECT_LT(ChartViews::largestDeltaE(shown(own), expected), 3.0);

        const QByteArray jpeg = ImageUtils::imageToBlob(own);
        const QByteArray png = pngBlob(own);
        const QByteArray carried =
            ColourCharts::embeddedProfile(written(jpeg, path(QStringLiteral("blob.jpg"))));
        if (ChartViews::ownRgb(view)) {
            EXPECT_EQ(carried, ChartViews::icc(view.profile));
        }
        for (const QByteArray& blob : {jpeg, png}) {
            const QImage decoded = ImageUtils::blobToImage(blob);
            EXPECT_FALSE(taggedOtherThanSrgb(decoded));
            EXPECT_LT(ChartViews::largestDeltaE(shown(decoded), expected), 3.0);
        }
    }
}

// Qt holds no colour space without a white point, though the colour engine
// reads such a profile: the view then comes in sRGB, converted by the decoder,
// rather than as stored values that would pass for sRGB.
TEST_F(ImageColoursTest, AProfileQtCannotHoldGivesSrgb) {
    QByteArray icc = ChartViews::icc(Profile::AdobeRgb);
    const qsizetype tag = icc.indexOf("wtpt", 128);
    ASSERT_GT(tag, 128);
    icc.replace(tag, 4, "zzzz");
    ASSERT_FALSE(QColorSpace::fromIccProfile(icc).isValid());
    ASSERT_TRUE(ColourProfile::fromIcc(icc).has_value());
    const QString file = path(QStringLiteral("no-white-point.png"));
    ASSERT_TRUE(ColourCharts::write(file, ColourCharts::chart(icc, PatchSide), icc));

    const QImage own = ImageUtils::readImageInOwnColours(file);
    ASSERT_FALSE(own.isNull());
    EXPECT_FALSE(taggedOtherThanSrgb(own));
    EXPECT_LT(ChartViews::largestDeltaE(shown(own),
                                        ColourCharts::labsAt(file, ColourCharts::patchCentres(PatchSide))),
              3.0);
}

// Untagged pictures are sRGB and keep their values; a grey colour space
// becomes RGB.
TEST(ImageColoursToSrgbTest, UntaggedStaysAndOtherSpacesConvert) {
    QImage untagged(4, 4, QImage::Format_RGB32);
    untagged.fill(qRgb(10, 200, 60));
    EXPECT_EQ(ImageUtils::toSrgb(untagged), untagged);
    QImage srgb = untagged;
    srgb.setColorSpace(QColorSpace::SRgb);
    EXPECT_EQ(ImageUtils::toSrgb(srgb).pixel(1, 1), untagged.pixel(1, 1));

    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(128);
    grey.setColorSpace(QColorSpace(QPointF(0.3457, 0.3585), QColorSpace::TransferFunction::Gamma, 1.8));
    const QImage greyShown = ImageUtils::toSrgb(grey);
    EXPECT_EQ(greyShown.format(), QImage::Format_RGB32);
    EXPECT_EQ(greyShown.colorSpace(), QColorSpace::SRgb);
    EXPECT_NEAR(qRed(greyShown.pixel(1, 1)), qGreen(greyShown.pixel(1, 1)), 1);
    EXPECT_GT(qRed(greyShown.pixel(1, 1)), 128) << "a gamma of 1.8 is lighter in sRGB";
}
