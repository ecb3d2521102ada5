#include "viewfixtures.h"
#include "support/recordingpaintdevice.h"

#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"

#include "data/marginspositiondata.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace viewfixtures;

namespace {

struct PageCase {
    const char* name;
    QSize image;
    QString width, height, marginWidth, marginHeight;
    QSize page;
    QRect area;
};

class PageTest : public ::testing::TestWithParam<PageCase> {};

// Bounds of the pixels that are not white.
QRect paintedArea(const QImage& page) {
    QRect area;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) != QColor(Qt::white))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

TEST_P(PageTest, ViewIsSqueezedIntoThePrintableAreaOfAWhitePage) {
    const PageCase& c = GetParam();
    DefaultImageFilter filter;
    filter.setModel(print(c.width, c.height, c.marginWidth, c.marginHeight));
    ASSERT_TRUE(filter.isValid());
    const QImage page = filter.transform(filled(c.image, Qt::black));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), c.page);
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    EXPECT_EQ(paintedArea(page), c.area);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageTest,
                         ::testing::Values(PageCase{"SquarePage", QSize(1000, 500), "20", "20", "1", "1",
                                                    QSize(500, 500), QRect(25, 25, 450, 450)},
                                           PageCase{"OddWidthKeepsItsParity", QSize(999, 500), "20", "20",
                                                    "1", "1", QSize(501, 500), QRect(25, 25, 451, 450)},
                                           PageCase{"TallPageInWideImage", QSize(1000, 500), "5", "10", "0",
                                                    "0", QSize(250, 500), QRect(0, 0, 250, 500)},
                                           PageCase{"WidePageInTallImage", QSize(300, 600), "10", "5", "0.5",
                                                    "0.5", QSize(300, 150), QRect(30, 15, 240, 120)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultImageFilterTest, CopiesFillTheAreaAndSingleCellModeShowsOne) {
    auto data = print("20", "20", "0", "0");
    data->setRows(2);
    data->setCols(3);
    DefaultImageFilter filter;
    filter.setModel(data);
    const QImage source = quarters(QSize(600, 600));
    // Centre of the quarter (qx, qy) of the copy in row r, column c.
    const auto sample = [](const QImage& page, int rows, int cols, int r, int c, int qx, int qy) {
        const double cellW = page.width() / double(cols);
        const double cellH = page.height() / double(rows);
        return page.pixelColor(int(cellW * (c + 0.25 + 0.5 * qx)), int(cellH * (r + 0.25 + 0.5 * qy)));
    };
    const QImage six = filter.transform(source);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            EXPECT_EQ(sample(six, 2, 3, r, c, 0, 0), QColor(Qt::red));
            EXPECT_EQ(sample(six, 2, 3, r, c, 1, 0), QColor(Qt::blue));
            EXPECT_EQ(sample(six, 2, 3, r, c, 0, 1), QColor(Qt::green));
            EXPECT_EQ(sample(six, 2, 3, r, c, 1, 1), QColor(Qt::yellow));
        }
    }

    QSignalSpy updated(&filter, &ImageFilter::filterUpdated);
    filter.setSingleCellMode(true);
    filter.setSingleCellMode(true);
    EXPECT_EQ(updated.count(), 1);
    const QImage one = filter.transform(source);
    EXPECT_EQ(sample(one, 1, 1, 0, 0, 0, 0), QColor(Qt::red));
    EXPECT_EQ(sample(one, 1, 1, 0, 0, 1, 1), QColor(Qt::yellow));
}

TEST(DefaultImageFilterTest, EachPrintSignalRerunsBothPreviewsThroughOneConnection) {
    auto data = print("8", "10", "0.5", "0.5");
    DefaultImageFilter filter;
    ImagePreviewWidget thumbnail;
    ImagePreviewWidget anaglyph;
    thumbnail.setFilter(&filter);
    anaglyph.setFilter(&filter);
    filter.setModel(data);
    filter.setModel(data);
    thumbnail.setImage(filled(QSize(400, 500)));
    anaglyph.setImage(filled(QSize(400, 500)));
    QSignalSpy first(&thumbnail, &ImagePreviewWidget::viewUpdated);
    QSignalSpy second(&anaglyph, &ImagePreviewWidget::viewUpdated);
    const std::function<void()> commits[] = {
        [&] { emit data->dataChanged(); },
        [&] { emit data->layoutChanged(); },
        [&] { data->setRows(2); },
        [&] { data->setCols(3); },
    };
    int expected = 0;
    for (const auto& send : commits) {
        send();
        ++expected;
        EXPECT_EQ(first.count(), expected);
        EXPECT_EQ(second.count(), expected);
    }

    // Signals of a replaced print no longer reach the filter.
    filter.setModel(print("8", "10", "0", "0"));
    first.clear();
    emit data->dataChanged();
    EXPECT_EQ(first.count(), 0);
}

TEST(DefaultImageFilterTest, InvalidSettingsShowTheirMessagesInThePreview) {
    auto data = print("", "abc", "0", "0");
    DefaultImageFilter filter;
    filter.setModel(data);
    EXPECT_FALSE(filter.isValid());
    EXPECT_TRUE(filter.transform(filled(QSize(100, 100))).isNull());
    const ErrorReport report = filter.getErrors();
    EXPECT_EQ(report.title, "Preview requirements");
    EXPECT_EQ(report.messages, (QList<QString>{"Width is mandatory.", "Height is not a number."}));

    ImagePreviewWidget preview;
    preview.resize(400, 300);
    preview.setFilter(&filter);
    preview.setImage(filled(QSize(100, 100)));
    ImageWidget* widget = preview.imageWidget();
    RecordingPaintDevice device(widget->size());
    QPainter painter(&device);
    widget->render(&painter);
    painter.end();
    EXPECT_EQ(device.texts(),
              (QStringList{"Preview requirements", "Width is mandatory.", "Height is not a number."}));
    EXPECT_TRUE(device.ofKind(RecordedPrimitive::Pixmap).isEmpty());

    // Fixing the settings and committing them shows the page.
    data->setWidth("8");
    data->setHeight("10");
    emit data->dataChanged();
    EXPECT_TRUE(filter.isValid());
    EXPECT_FALSE(widget->pixmap().isNull());
}

TEST(DefaultImageFilterTest, WithoutViewsTheFilterIsValidAndShowsNothing) {
    auto data = std::make_shared<PrintData>();
    DefaultImageFilter filter;
    EXPECT_TRUE(filter.transform(filled(QSize(10, 10))).isNull());
    filter.setModel(data);
    EXPECT_TRUE(filter.isValid());
    EXPECT_TRUE(filter.transform(filled(QSize(10, 10))).isNull());
}

TEST(DefaultImageFilterTest, MarginsThatLeaveNoPageGiveNoPicture) {
    struct Case {
        const char* name;
        QString width, marginWidth;
        const MarginsPositionData* position;
    };
    const Case cases[] = {
        {"outside margins cancelling the width", "8", "-4", &MarginsPositionData::OUTSIDE},
        {"outside margins beyond the width", "8", "-5", &MarginsPositionData::OUTSIDE},
        {"outside margins too large to count", "8", "1e9", &MarginsPositionData::OUTSIDE},
        {"inside margins wider than the page", "8", "5", &MarginsPositionData::INSIDE},
        {"inside margins too large to count", "8", "1e9", &MarginsPositionData::INSIDE},
        {"outside margins shrinking the page below its content", "8", "-1", &MarginsPositionData::OUTSIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = print(c.width, "10", c.marginWidth, "0");
        data->setMarginsPosition(*c.position);
        DefaultImageFilter filter;
        filter.setModel(data);
        EXPECT_TRUE(filter.transform(filled(QSize(800, 1000))).isNull());
    }
}
