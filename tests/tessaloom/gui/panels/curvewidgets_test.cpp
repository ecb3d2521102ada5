#include "tessaloom/gui/panels/basiccurvewidget.h"
#include "tessaloom/gui/panels/pageinfowidget.h"
#include "tessaloom/gui/panels/transitioncurvewidget.h"
#include "data/imagedata.h"
#include "interlacer/transitioncurve.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

const QColor Backdrop(10, 20, 30);
const QColor BoxGrey(232, 232, 232);

QImage rendered(QWidget& widget, QSize size) {
    widget.resize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Backdrop);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }
bool isBackdrop(QRgb pixel) { return QColor(pixel) == Backdrop; }

int countInColumn(const QImage& image, int x, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

int countAll(const QImage& image, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += countInColumn(image, x, test);
    return count;
}

// Columns of one row whose pixel passes the test: first and last, or -1.
std::pair<int, int> spanInRow(const QImage& image, int y, const std::function<bool(QRgb)>& test) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (test(image.pixel(x, y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

std::function<bool(QRgb)> is(const QColor& colour) {
    return [colour](QRgb pixel) { return QColor(pixel) == colour; };
}

// Inside the page's outline: white margin or the printable box.
bool onPage(QRgb pixel) { return QColor(pixel) == Qt::white || QColor(pixel) == BoxGrey; }

TEST(BasicCurveWidgetTest, GridAtTheQuartersAndTheCurveThreePixelsInside) {
    BasicCurveWidget widget;
    EXPECT_EQ(widget.getCurve()->type(), TransitionCurve::PIECEWISE_LINEAR);
    EXPECT_DOUBLE_EQ(widget.getCurve()->weight(), 0.5);
    widget.setCurve(
        std::make_shared<TransitionCurve>(TransitionCurve::PIECEWISE_LINEAR, 1.0)); // the diagonal
    const QImage image = rendered(widget, QSize(200, 100));

    const auto drawn = [](QRgb pixel) { return !isBackdrop(pixel); };
    for (const int quarter : {50, 100, 150}) {
        SCOPED_TRACE(quarter);
        // Antialiased on a pixel edge: the dotted line shows in the two columns beside it.
        EXPECT_GT(countInColumn(image, quarter - 1, drawn) + countInColumn(image, quarter, drawn), 20);
    }
    EXPECT_LT(countInColumn(image, 30, [&](QRgb p) { return drawn(p) && !isRed(p); }), 10)
        << "only the frame and dots of the horizontal lines";

    EXPECT_TRUE(isRed(image.pixel(100, 50))) << "the middle of the diagonal";
    EXPECT_TRUE(isRed(image.pixel(4, 95))) << "from (3, H - 3)";
    EXPECT_TRUE(isRed(image.pixel(196, 4))) << "to (W - 3, 3)";
    EXPECT_FALSE(isRed(image.pixel(196, 95)));
    EXPECT_FALSE(isRed(image.pixel(0, 99))) << "inside the frame";
}

TEST(BasicCurveWidgetTest, WithoutACurveOnlyTheGridAndTheFrame) {
    BasicCurveWidget widget;
    widget.setCurve(nullptr);
    const QImage image = rendered(widget, QSize(120, 80));
    EXPECT_EQ(countAll(image, isRed), 0);
    EXPECT_GT(countAll(image, [](QRgb p) { return !isBackdrop(p); }), 0);
}

TEST(PageInfoWidgetTest, AnEmptyPageDrawsOnlyTheGrid) {
    for (const auto& [width, height] : {std::pair{0.0, 11.0}, std::pair{8.5, 0.0}}) {
        PageInfoWidget widget;
        widget.setPrintWidth(width);
        widget.setPrintHeight(height);
        const QImage image = rendered(widget, QSize(220, 220));
        EXPECT_EQ(countAll(image, is(Qt::white)), 0);
        EXPECT_EQ(countAll(image, isRed), 0);
    }
}

TEST(PageInfoWidgetTest, PageWithItsMarginsInTheRealProportions) {
    PageInfoWidget widget;
    widget.setPrintWidth(8.5);
    widget.setPrintHeight(11);
    widget.setMarginWidth(0.5);
    widget.setMarginHeight(0.5);
    EXPECT_EQ(widget.getMarginHeight(), 0.5);
    const QImage image = rendered(widget, QSize(220, 220));

    // Drawing area 198 x 198 at 11; page 154 x 198 (153 raised to the area's parity) at x = 33.
    const auto page = spanInRow(image, 110, onPage);
    EXPECT_EQ(page.first, 34) << "inside the outline at 33";
    EXPECT_EQ(page.second, 186);
    EXPECT_NEAR(154.0 / 198.0, 8.5 / 11.0, 0.01);
    EXPECT_EQ(QColor(image.pixel(36, 110)), Qt::white) << "margin";
    // Printable box 136 x 180 at (42, 20): grey over the red lines, which show above and below it.
    EXPECT_EQ(QColor(image.pixel(100, 110)), BoxGrey);
    const auto box = spanInRow(image, 110, is(BoxGrey));
    EXPECT_EQ(box.first, 43);
    EXPECT_EQ(box.second, 177);
    for (const int x : {42, 110, 178}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isRed(image.pixel(x, 15)));
        EXPECT_TRUE(isRed(image.pixel(x, 205)));
        EXPECT_FALSE(isRed(image.pixel(x, 110)));
    }
}

TEST(PageInfoWidgetTest, OddSizesCentreAndSmallPagesKeepTheirShape) {
    struct Case {
        double width, height, margin;
        QSize widget;
    };
    const Case cases[] = {{1, 1, 0.25, {221, 221}}, {3, 2, 0.1, {301, 151}}, {0.5, 0.8, 0.1, {200, 200}}};
    for (const auto& [width, height, margin, size] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        PageInfoWidget widget;
        widget.setPrintWidth(width);
        widget.setPrintHeight(height);
        widget.setMarginWidth(margin);
        widget.setMarginHeight(margin);
        const QImage image = rendered(widget, size);
        const int middle = size.height() / 2;
        const auto page = spanInRow(image, middle, onPage);
        const auto box = spanInRow(image, middle, is(BoxGrey));
        ASSERT_GE(box.first, 0);
        EXPECT_EQ(box.first - page.first, page.second - box.second) << "the box sits in the middle";
        int top = -1;
        int bottom = -1;
        // Beside the outline, left of the red lines.
        const int column = page.first + 1;
        for (int y = 0; y < image.height(); ++y) {
            if (onPage(image.pixel(column, y))) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        const double drawnRatio = double(page.second - page.first) / double(bottom - top);
        EXPECT_NEAR(drawnRatio, width / height, 0.03);
    }
}

TEST(PageInfoWidgetTest, MarginsOfHalfThePageLeaveNoBox) {
    PageInfoWidget widget;
    widget.setPrintWidth(4);
    widget.setPrintHeight(6);
    widget.setMarginWidth(2);
    widget.setMarginHeight(3.5);
    const QImage image = rendered(widget, QSize(200, 200));
    EXPECT_EQ(countAll(image, is(BoxGrey)), 0);
    EXPECT_GT(countAll(image, is(Qt::white)), 1000);
}

class TransitionCurveWidgetTest : public ::testing::Test {
protected:
    QSlider* slider() { return widget.findChild<QSlider*>("weightSlider"); }
    QCheckBox* checkBox() { return widget.findChild<QCheckBox*>("typeCheckBox"); }
    BasicCurveWidget* plot() { return widget.findChild<BasicCurveWidget*>("basicCurveWidget"); }

    TransitionCurveWidget widget;
    std::shared_ptr<ImageData> model = std::make_shared<ImageData>();
};

TEST_F(TransitionCurveWidgetTest, TheForm) {
    EXPECT_EQ(widget.objectName(), "TransitionCurveWidget");
    auto* grid = widget.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    const std::tuple<const char*, int, int, int> cells[] = {{"sharpLabel", 2, 1, 1},
                                                            {"typeCheckBox", 2, 0, 1},
                                                            {"smoothLabel", 2, 2, 1},
                                                            {"weightSlider", 1, 0, 3},
                                                            {"basicCurveWidget", 0, 0, 3}};
    for (const auto& [name, row, column, span] : cells) {
        SCOPED_TRACE(name);
        auto* child = widget.findChild<QWidget*>(name);
        ASSERT_NE(child, nullptr);
        int r, c, rs, cs;
        grid->getItemPosition(grid->indexOf(child), &r, &c, &rs, &cs);
        EXPECT_EQ(std::tuple(r, c, cs), std::tuple(row, column, span));
    }
    EXPECT_EQ(widget.findChild<QLabel*>("sharpLabel")->text(), "Sharp");
    EXPECT_EQ(widget.findChild<QLabel*>("smoothLabel")->text(), "Smooth");
    EXPECT_EQ(slider()->maximum(), 100);
    EXPECT_EQ(slider()->value(), 50);
    EXPECT_FALSE(plot()->isEnabled());
    EXPECT_EQ(plot()->getCurve()->type(), TransitionCurve::RATIONAL_BEZIER);
    EXPECT_DOUBLE_EQ(plot()->getCurve()->weight(), 0.5);
}

TEST_F(TransitionCurveWidgetTest, ShowsTheModel) {
    struct Case {
        const char* weight;
        int slider;
        double curveWeight;
    };
    const Case cases[] = {{"0.25", 25, 0.25}, {"0.255", 26, 0.255}, {"", 0, 0.0}, {"1", 100, 1.0}};
    widget.setModel(model);
    for (const auto& [weight, sliderValue, curveWeight] : cases) {
        SCOPED_TRACE(weight);
        model->setTransitionCurveWeight(weight);
        EXPECT_EQ(slider()->value(), sliderValue);
        EXPECT_DOUBLE_EQ(plot()->getCurve()->weight(), curveWeight);
        EXPECT_EQ(model->transitionCurveWeight(), weight) << "showing writes nothing back";
    }
    model->setTransitionCurveType(TransitionType::PIECEWISE);
    EXPECT_TRUE(checkBox()->isChecked());
    EXPECT_EQ(plot()->getCurve()->type(), TransitionCurve::PIECEWISE_LINEAR);
    model->setTransitionCurveType(TransitionType::SMOOTH);
    EXPECT_FALSE(checkBox()->isChecked());
    EXPECT_EQ(plot()->getCurve()->type(), TransitionCurve::RATIONAL_BEZIER);
}

TEST_F(TransitionCurveWidgetTest, EditsGoThroughTheModel) {
    slider()->setValue(20); // without a model nothing is written
    widget.setModel(model);
    slider()->setValue(37);
    EXPECT_EQ(model->transitionCurveWeight(), "0.37");
    EXPECT_DOUBLE_EQ(plot()->getCurve()->weight(), 0.37);
    slider()->setValue(100);
    EXPECT_EQ(model->transitionCurveWeight(), "1");
    checkBox()->setChecked(true);
    EXPECT_EQ(model->transitionCurveType(), TransitionType::PIECEWISE);
    checkBox()->setChecked(false);
    EXPECT_EQ(model->transitionCurveType(), TransitionType::SMOOTH);

    auto other = std::make_shared<ImageData>();
    other->setTransitionCurveWeight("0.8");
    widget.setModel(other);
    EXPECT_EQ(slider()->value(), 80);
    model->setTransitionCurveWeight("0.1");
    EXPECT_EQ(slider()->value(), 80) << "the previous model is no longer followed";
}

} // namespace
