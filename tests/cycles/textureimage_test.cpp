#include "cycles/textureimage.h"

#include "cycles/scene/shader_nodes.h"
#include "support/chartviews.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The texture reader is chosen by the file's first bytes: a JPEG, PNG or TIFF
// file reads whatever its name, anything else is the missing texture and is
// never handed to a reader that would try it by its content.
TEST(TextureImageTest, OnlyJpegPngAndTiffFilesAreReadWhateverTheirName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(picture.save(folder.filePath("print.png"), "PNG"));
    ASSERT_TRUE(picture.save(folder.filePath("tiff-named.png"), "TIFF"));
    ASSERT_TRUE(picture.save(folder.filePath("jpeg-named.tif"), "JPG"));
    ASSERT_TRUE(picture.save(folder.filePath("bitmap.png"), "BMP"));
    {
        QFile svg(folder.filePath("drawing.png"));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\"/>");
    }
    const struct {
        const char* name;
        bool read;
    } cases[] = {{"print.png", true},   {"tiff-named.png", true}, {"jpeg-named.tif", true},
                 {"bitmap.png", false}, {"drawing.png", false},   {"missing.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto texture = ccl::TextureImage::load(folder.filePath(c.name).toStdString());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(!texture->is_missing(), c.read);
        if (c.read) {
            EXPECT_EQ(texture->width(), 6);
            EXPECT_EQ(texture->height(), 4);
        }
    }
}

// The texture is what the print looks like to an eye: a print or view that
// carries a profile gives the colours it shows through it, in sRGB.
TEST(TextureImageTest, ATaggedPictureGivesItsColoursInSrgb) {
    constexpr int PatchSide = 8;
    QTemporaryDir folder(QDir::tempPath() + "/tessaloom-texturecolours-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QList<QPoint> centres = ColourCharts::patchCentres(PatchSide);
    const QSize size = ColourCharts::chartSize(PatchSide);
    for (const ChartViews::View& view : ChartViews::views()) {
        SCOPED_TRACE(view.name);
        const QString path = folder.filePath(QString::fromLatin1(view.name));
        ASSERT_TRUE(ChartViews::write(path, view, PatchSide));
        const auto texture = ccl::TextureImage::load(path.toStdString());
        ASSERT_FALSE(texture->is_missing());
        ASSERT_EQ(QSize(texture->width(), texture->height()), size);

        ColourCharts::Raster shown{size.width(), size.height(), 3, 8,
                                   std::vector<std::uint16_t>(std::size_t(size.width() * size.height()) * 3)};
        for (const QPoint& centre : centres) {
            const float u = (float(centre.x()) + 0.5f) / float(size.width());
            const float v = 1.0f - (float(centre.y()) + 0.5f) / float(size.height());
            const ccl::float3 colour =
                texture->lookup(u, v, ccl::INTERPOLATION_CLOSEST, ccl::EXTENSION_CLIP, false);
            std::uint16_t* pixel = &shown.samples[(std::size_t(centre.y()) * std::size_t(size.width()) +
                                                   std::size_t(centre.x())) *
                                                  3];
            pixel[0] = std::uint16_t(std::lround(colour.x * 255.0f));
            pixel[1] = std::uint16_t(std::lround(colour.y * 255.0f));
            pixel[2] = std::uint16_t(std::lround(colour.z * 255.0f));
        }
        EXPECT_LT(ChartViews::largestDeltaE(ColourCharts::labsAt(shown, {}, centres, 0),
                                            ColourCharts::labsAt(path, centres, 0)),
                  2.0);
    }
}

} // namespace
