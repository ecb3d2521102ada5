#include "interlacer/viewreader.h"

#include "interlacer/colorimageprovider.h"
#include "interlacer/colorutils.h"
#include "interlacer/fileimageprovider.h"
#include "interlacer/imagelibrary.h"

#include <QImage>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

namespace {

// Lowers the image library's memory budget while it lives.
struct MemoryBudget {
    explicit MemoryBudget(std::uint64_t bytes)
        : previous(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource)) {
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, MagickLib::magick_int64_t(bytes));
    }
    ~MemoryBudget() { MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, previous); }
    MagickLib::magick_int64_t previous;
};

TEST(ViewReaderTest, ViewsReadAheadComeInOrderWithTheirPixels) {
    const ColorImageProvider provider(9, 30, 20, ColorUtils::RYGCBM);
    for (unsigned int ahead : {0u, 1u, 4u, 20u}) {
        ViewReader reader(provider, ahead);
        for (std::uint16_t i = 0; i < 9; ++i) {
            const std::unique_ptr<ViewReader::View> view = reader.take(i);
            ASSERT_TRUE(view->error.isEmpty()) << ahead;
            ASSERT_EQ(view->width, 30u);
            ASSERT_EQ(view->height, 20u);
            std::vector<std::uint16_t> expected(30 * 20 * 3);
            ASSERT_TRUE(provider.getImage(i)->readPixels(0, 20, expected.data()));
            EXPECT_EQ(view->rgb, expected) << "view " << i << " read " << ahead << " ahead";
        }
    }
}

TEST(ViewReaderTest, ABudgetForOneViewAtATimeStillReadsEveryView) {
    ImageLibrary::initialize();
    const ColorImageProvider provider(6, 100, 100, ColorUtils::KW);
    const std::uint64_t viewBytes = 100 * 100 * 3 * sizeof(std::uint16_t);
    {
        // Room for one view and a half: the views read ahead cannot all have theirs.
        const MemoryBudget budget(viewBytes * 3 / 2 +
                                  MagickLib::GetMagickResource(MagickLib::MemoryResource));
        ViewReader reader(provider, 4);
        for (std::uint16_t i = 0; i < 6; ++i) {
            const std::unique_ptr<ViewReader::View> view = reader.take(i);
            EXPECT_FALSE(view->outOfMemory) << "view " << i;
            EXPECT_EQ(view->rgb.size(), 100u * 100 * 3);
        }
    }
    // Without room for a single view the view fails for memory, as when reading one by one.
    const MemoryBudget budget(viewBytes / 2 + MagickLib::GetMagickResource(MagickLib::MemoryResource));
    ViewReader reader(provider, 4);
    EXPECT_TRUE(reader.take(0)->outOfMemory);
}

// Views decoded from files side by side add up against one budget: with room
// for one and a half, the reader drops what it read ahead and goes on one view
// at a time; without room for one, the view is refused with the figures.
TEST(ViewReaderTest, FileViewsDecodedSideBySideShareTheBudget) {
    ImageLibrary::initialize();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<QString> files;
    for (int i = 0; i < 6; ++i) {
        QImage view(1200, 1000, QImage::Format_RGB32);
        view.fill(qRgb(40 * i, 255 - 40 * i, 90));
        const char* format = i % 3 == 0 ? "PNG" : i % 3 == 1 ? "JPG" : "TIFF";
        files.append(folder.filePath(QString("v%1.%2").arg(i).arg(QString(format).toLower())));
        ASSERT_TRUE(view.save(files.last(), format));
    }
    const FileImageProvider provider(files, FileImageProvider::None);
    const std::uint64_t viewBytes = 1200 * 1000 * 3 * sizeof(std::uint16_t);
    {
        const auto before = std::uint64_t(MagickLib::GetMagickResource(MagickLib::MemoryResource));
        const MemoryBudget budget(viewBytes * 8 / 5 + before);
        ViewReader reader(provider, 4);
        for (std::uint16_t i = 0; i < 6; ++i) {
            const std::unique_ptr<ViewReader::View> view = reader.take(i);
            // The view taken holds its share while it lives.
            EXPECT_GE(std::uint64_t(MagickLib::GetMagickResource(MagickLib::MemoryResource)) - before,
                      viewBytes);
            EXPECT_FALSE(view->outOfMemory) << "view " << i << ": " << view->error.toStdString();
            EXPECT_TRUE(view->error.isEmpty()) << view->error.toStdString();
            EXPECT_EQ(view->rgb.size(), 1200u * 1000 * 3);
        }
    }
    const MemoryBudget budget(viewBytes / 2 + MagickLib::GetMagickResource(MagickLib::MemoryResource));
    ViewReader reader(provider, 4);
    const std::unique_ptr<ViewReader::View> refused = reader.take(0);
    EXPECT_TRUE(refused->outOfMemory);
    EXPECT_TRUE(refused->error.startsWith("it declares 1200 x 1000 pixels, which need 8 MB"))
        << refused->error.toStdString();
}

} // namespace
