/*
 * Checks how views read from files are held: as bytes when each sample allows it, otherwise as
 * 16-bit quanta, with the memory counted in the Magick library's resource. ViewDecoder serves as
 * the reference for samples, sizes and error texts. The later tests make memory run short, once
 * through the budget and once through a failing allocation, and expect a refusal marked as such
 * and not as a decoding error.
 */
#include "interlacer/heldviews.h"

#include "reservationfailure.h"
#include "viewfiles.h"

#include "viewdecoder/viewdecoder.h"

#include <QImage>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

namespace {

// Brings both forms to quanta so that they compare directly with the decoder's output. A byte of
// 255 becomes 255 * 257 = 65535 and one of 128 becomes 32896.
std::vector<std::uint16_t> quantaOf(const HeldViews::View& view) {
    if (!view.isBytes())
        return view.quanta;
    std::vector<std::uint16_t> quanta(view.bytes.size());
    for (std::size_t i = 0; i < quanta.size(); ++i)
        quanta[i] = std::uint16_t(view.bytes[i] * 257);
    return quanta;
}

TEST(HeldViewsTest, ViewsHoldTheDecodersQuantaAsBytesWhereverABytesTimes257GivesThem) {
    QTemporaryDir dir;
    const QString bytes = dir.filePath("bytes.png"), deep = dir.filePath("deep.png"),
                  late = dir.filePath("late.png");
    ASSERT_TRUE(viewfiles::write(bytes, 30, 20, viewfiles::gradient(3)));
    ASSERT_TRUE(viewfiles::writeDeep(deep, 30, 20, 0, "PNG"));
    // The rows read first fit in bytes; the view turns to quanta on the way.
    ASSERT_TRUE(viewfiles::writeDeep(late, 30, 20, 15, "PNG"));
    const struct {
        QString path;
        bool isBytes;
    } cases[] = {{bytes, true}, {deep, false}, {late, false}};
    for (const int turns : {0, 3}) {
        QList<QString> files;
        for (const auto& c : cases)
            files << c.path;
        HeldViews views(files, turns, 2);
        for (std::uint16_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(files[i].toStdString() + ", turns " + std::to_string(turns));
            // The decoder gets the same turns as the held views, so sizes and samples are compared
            // after turning.
            const auto expected = ViewDecoder::readRgb16(files[i], {}, turns);
            ASSERT_TRUE(expected.has_value());
            const HeldViews::View& view = views.view(i);
            ASSERT_TRUE(view.error.isEmpty());
            EXPECT_EQ(view.isBytes(), cases[i].isBytes);
            EXPECT_EQ(view.width, unsigned(expected->width));
            EXPECT_EQ(view.height, unsigned(expected->height));
            EXPECT_EQ(quantaOf(view), expected->rgb);
        }
    }
}

TEST(HeldViewsTest, TheBudgetCountsWhatTheViewsHoldAndAnUnreadableViewKeepsItsReason) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.png"), broken = dir.filePath("broken.png");
    ASSERT_TRUE(viewfiles::write(good, 40, 25, viewfiles::gradient(1)));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not a picture");
    file.close();
    // Comes before the first reading of the resource, so that each reading below is made on an
    // initialised library.
    ImageLibrary::initialize();
    const auto before = MagickLib::GetMagickResource(MagickLib::MemoryResource);
    {
        // The same file is listed twice on purpose: its two views are counted separately, 2 * 40 *
        // 25 * 3 = 6000 bytes, and the broken one between them adds nothing. The inner scope ends
        // their life, after which the resource must be back at its starting value.
        HeldViews views({good, broken, good}, 0, 3);
        EXPECT_TRUE(views.view(0).isBytes());
        EXPECT_TRUE(views.view(2).error.isEmpty());
        EXPECT_EQ(views.heldBytes(), 2u * 40 * 25 * 3);
        EXPECT_EQ(MagickLib::GetMagickResource(MagickLib::MemoryResource) - before, 2 * 40 * 25 * 3);
        const auto reason = ViewDecoder::readRgb16(broken);
        ASSERT_FALSE(reason.has_value());
        EXPECT_EQ(views.view(1).error, reason.error());
        // An unreadable file and a lack of memory are told apart by this flag, so a decoding error
        // must leave it unset.
        EXPECT_FALSE(views.view(1).outOfMemory);
    }
    EXPECT_EQ(MagickLib::GetMagickResource(MagickLib::MemoryResource), before);

    // A budget short of one view refuses it for memory, before its pixels exist.
    const auto limit = MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource);
    // One view needs 3000 bytes and the limit leaves 2999, so the refusal must come at the exact
    // edge.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, before + 40 * 25 * 3 - 1);
    HeldViews views({good}, 0, 1);
    // Kept in a variable so that the limit, which holds for the whole process, is put back before
    // the result is checked.
    const bool refused = views.view(0).outOfMemory && views.view(0).bytes.empty();
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, limit);
    EXPECT_TRUE(refused);
}

// A view whose quanta cannot be allocated once a row needs them is refused
// for memory, as one over the budget is, whatever decoder gives its rows;
// a decoder must not take it for a failure of its own.
TEST(HeldViewsTest, AViewWhoseQuantaCannotBeAllocatedIsRefusedForMemoryInEveryFormat) {
    QTemporaryDir dir;
    for (const char* format : {"PNG", "TIFF", "JPG"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QString("deep.%1").arg(QString(format).toLower()));
        ASSERT_TRUE(viewfiles::writeDeep(path, 30, 20, 5, format));
        {
            // Shows first that the file can be read and does need quanta; otherwise the refusal
            // below could have another cause.
            HeldViews views({path}, 0, 1);
            ASSERT_TRUE(views.view(0).error.isEmpty()) << views.view(0).error.toStdString();
            EXPECT_FALSE(views.view(0).isBytes());
        }
        // The size of the view's quanta: 600 pixels of three two-byte samples, 3600 bytes. It is
        // set up before the views, whose reading has to run into it.
        const ReservationFailure failure(30 * 20 * 3 * sizeof(std::uint16_t));
        HeldViews views({path}, 0, 1);
        const HeldViews::View& view = views.view(0);
        // Ties the refusal to this allocation, since outOfMemory is also set for a view over the
        // budget.
        EXPECT_TRUE(failure.failed());
        EXPECT_TRUE(view.outOfMemory);
        EXPECT_TRUE(view.error.isEmpty()) << view.error.toStdString();
        EXPECT_TRUE(view.bytes.empty() && view.quanta.empty());
    }
}

} // namespace
