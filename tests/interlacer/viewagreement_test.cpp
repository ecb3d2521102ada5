/*
 * Runs one parameterized test for each view fixture: it makes the 80-pixel thumbnail first, then
 * loads the same file as a print Image and compares the two outcomes. The fixture's kind and size
 * decide how far a case goes: large readable views stop after the thumbnail, budget views after
 * the print's refusal, other refused views once both reasons match. The rest are compared pixel by
 * pixel with ImageUtils::readImage.
 */
#include "interlacer/image.h"

#include "common/imageutils.h"
#include "viewdecoder/viewfixtures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
// Larger views are compared by their reduced picture only: their whole
// picture would take gigabytes.
constexpr qint64 LargestCompared = 4'000'000;

// An invalid size counts as 0, so such a fixture never takes the large-view shortcut; the product
// is formed in qint64 because int could overflow.
qint64 area(const QString& detail) {
    const QSize size = viewFixtureSize(detail);
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

bool isReadable(const ViewFixture& fixture) { return fixture.kind == "read" || fixture.kind == "oriented"; }

// Rounds to the nearest byte: 51400, which is 200 * 257, gives (13107000 + 32767) / 65535 = 200,
// while 128 gives 0 and 129 gives 1.
std::uint8_t toByte(std::uint16_t quantum) { return std::uint8_t((quantum * 255u + 32767u) / 65535u); }

class ViewAgreementTest : public testing::TestWithParam<ViewFixture> {};

// The print and the strip read every file alike: the same upright picture, or
// the same reason for refusing it.
TEST_P(ViewAgreementTest, ThePrintAndTheStripReadTheFileAlike) {
    const ViewFixture& fixture = GetParam();
    QString stripReason;
    const QImage thumbnail = ImageUtils::loadImage(fixture.path, 80, Qt::KeepAspectRatio, &stripReason);
    if (isReadable(fixture) && area(fixture.detail) > LargestCompared) {
        EXPECT_TRUE(stripReason.isEmpty()) << stripReason.toStdString();
        EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), 80);
        return;
    }
    Image print;
    const bool printed = print.load(fixture.path);
    if (fixture.kind == "budget") {
        // Refused by the print; the strip may read its reduced picture within the budget.
        EXPECT_FALSE(printed);
        EXPECT_TRUE(print.errorString().startsWith("it declares")) << print.errorString().toStdString();
        return;
    }
    ASSERT_EQ(printed, isReadable(fixture)) << print.errorString().toStdString();
    if (!printed) {
        EXPECT_EQ(stripReason, print.errorString());
        return;
    }
    EXPECT_TRUE(stripReason.isEmpty()) << stripReason.toStdString();
    const QImage whole = ImageUtils::readImage(fixture.path);
    // Fatal, because row is sized from this width and the loop asks both pictures for the same
    // rows.
    ASSERT_EQ(whole.size(), QSize(int(print.getWidth()), int(print.getHeight())));
    EXPECT_EQ(whole.size(), viewFixtureSize(fixture.detail));
    std::vector<std::uint16_t> row(std::size_t(whole.width()) * 3);
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
        ASSERT_TRUE(print.readPixels(unsigned(y), 1, row.data()));
        const auto* line = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x) {
            const std::uint16_t* quanta = &row[std::size_t(x) * 3];
            // Adds 1 for a pixel that differs. qRgb() sets alpha to 255, so the alpha bits of
            // line[x] are set too and only color counts.
            differing +=
                qRgb(toByte(quanta[0]), toByte(quanta[1]), toByte(quanta[2])) != (line[x] | 0xFF000000u);
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ViewAgreementTest, testing::ValuesIn(viewFixtures()),
                         [](const testing::TestParamInfo<ViewFixture>& info) {
                             return viewFixtureCaseName(info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ViewAgreementTest);
} // namespace
