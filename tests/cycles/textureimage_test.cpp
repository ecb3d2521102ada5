#include "cycles/textureimage.h"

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

} // namespace
