#include "support/qtprinters.h"

#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/lensorientationdata.h"
#include "data/marginspositiondata.h"
#include "data/printdata.h"
#include "tessaloom/gui/overlays/marginsplugin.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A 6 x 4.5 in print with margins of 1 and 0.75 in outside it (an 8 x 6 in page) shown as a white
// 400 x 300 picture centred in a 420 x 320 host: the page spans (10, 10) to (409, 309), the content
// (60, 47) to (359, 271).
struct MarginsBench {
    explicit MarginsBench(const QString& marginWidth = "1", const QString& marginHeight = "0.75",
                          bool withFiles = true) {
        print->setWidth("6");
        print->setHeight("4.5");
        print->setMarginWidth(marginWidth);
        print->setMarginHeight(marginHeight);
        print->setMarginsPosition(MarginsPositionData::OUTSIDE);
        if (withFiles)
            print->image()->files()->append(std::make_shared<FileData>());
        host.resize(420, 320);
        host.setAlignment(Qt::AlignCenter);
        QPixmap pixmap(400, 300);
        pixmap.fill(Qt::white);
        host.setPixmap(pixmap);
        host.addPlugin(plugin);
        plugin->setModel(print);
        plugin->setEnabled(true);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QImage shot() { return host.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::shared_ptr<PrintData> print = std::make_shared<PrintData>();
    ImageWidget host;
    MarginsPlugin* plugin = new MarginsPlugin;
};

bool isRed(QRgb pixel) { return pixel == qRgb(255, 0, 0); }
// The hatch and the outlines are the toolkit's gray (#a0a0a4) or a blend of it with the white page.
bool isGray(QRgb pixel) {
    const int lowest = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int highest = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return highest - lowest <= 8 && highest < 250;
}

int count(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Counts a widget's paint events.
struct PaintCounter final : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace

TEST(MarginsPluginTest, HatchesOnlyTheMarginRing) {
    MarginsBench bench;
    const std::optional<MarginsPlugin::Geometry> geometry = bench.plugin->geometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->page, QRect(QPoint(10, 10), QPoint(409, 309)));
    EXPECT_EQ(geometry->content, QRect(QPoint(60, 47), QPoint(359, 271)));
    const QImage image = bench.shot();
    // Inside the content, away from its outline: untouched page.
    EXPECT_EQ(count(image, QRect(QPoint(62, 49), QPoint(357, 269)), isGray), 0);
    EXPECT_EQ(count(image, QRect(QPoint(62, 49), QPoint(357, 269)), isRed), 0);
    // Each margin carries hatch.
    for (const QRect margin :
         {QRect(QPoint(12, 60), QPoint(55, 260)), QRect(QPoint(365, 60), QPoint(407, 260)),
          QRect(QPoint(70, 12), QPoint(200, 44)), QRect(QPoint(70, 275), QPoint(200, 307))}) {
        SCOPED_TRACE(testing::Message() << margin.x() << "," << margin.y());
        EXPECT_GT(count(image, margin, isGray), margin.width() * margin.height() / 20);
    }
    // The outlines.
    EXPECT_TRUE(isGray(image.pixel(10, 150)));
    EXPECT_TRUE(isGray(image.pixel(200, 10)));
}

TEST(MarginsPluginTest, RedGuidesRunAlongTheLenses) {
    const struct {
        LensOrientationData orientation;
        QList<QPoint> red;
        QList<QPoint> notRed;
    } cases[] = {
        // Vertical lenses: the content's side edges across the page, its centre column in the margins.
        {LensOrientationData::VERTICAL,
         {{60, 12},
          {60, 150},
          {60, 308},
          {360, 12},
          {360, 308},
          {210, 12},
          {210, 46},
          {210, 273},
          {210, 308}},
         {{210, 150}, {30, 47}, {30, 159}, {150, 100}}},
        // Otherwise its top and bottom edges across the page, its centre row in the margins.
        {LensOrientationData::HORIZONTAL,
         {{12, 47},
          {200, 47},
          {408, 47},
          {12, 272},
          {408, 272},
          {12, 159},
          {59, 159},
          {361, 159},
          {408, 159}},
         {{210, 159}, {60, 20}, {210, 20}, {150, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation.name().toStdString());
        MarginsBench bench;
        bench.print->setLensOrientation(c.orientation);
        const QImage image = bench.shot();
        for (const QPoint p : c.red)
            EXPECT_TRUE(isRed(image.pixel(p))) << p.x() << "," << p.y();
        for (const QPoint p : c.notRed)
            EXPECT_FALSE(isRed(image.pixel(p))) << p.x() << "," << p.y();
    }
}

TEST(MarginsPluginTest, MarginsThatVanishInPixels) {
    // No margins: the two outlines lie on each other, with no hatch and no guide.
    MarginsBench none("0", "0");
    ASSERT_TRUE(none.plugin->geometry());
    EXPECT_EQ(none.plugin->geometry()->content, none.plugin->geometry()->page);
    EXPECT_TRUE(none.plugin->geometry()->guides.isEmpty());
    QImage image = none.shot();
    EXPECT_EQ(count(image, QRect(QPoint(12, 12), QPoint(407, 307)), isGray), 0);
    EXPECT_EQ(count(image, image.rect(), isRed), 0);
    EXPECT_TRUE(isGray(image.pixel(10, 150)));

    // A margin width that rounds to no pixel still leaves the guides: the heights differ.
    MarginsBench thin("0.001", "0.75");
    ASSERT_TRUE(thin.plugin->geometry());
    EXPECT_EQ(thin.plugin->geometry()->content.left(), thin.plugin->geometry()->page.left());
    EXPECT_EQ(thin.plugin->geometry()->guides.size(), 4);
    image = thin.shot();
    EXPECT_TRUE(isRed(image.pixel(10, 150)));
    EXPECT_TRUE(isRed(image.pixel(210, 20)));
}

TEST(MarginsPluginTest, NothingWithoutFilesPictureOrPage) {
    MarginsBench noFiles("1", "0.75", false);
    EXPECT_FALSE(noFiles.plugin->geometry());
    QImage image = noFiles.shot();
    EXPECT_EQ(count(image, QRect(QPoint(10, 10), QPoint(409, 309)), isGray), 0);
    EXPECT_EQ(count(image, image.rect(), isRed), 0);

    MarginsBench negative("-4", "0.75");
    EXPECT_TRUE(negative.plugin->isValid());
    EXPECT_FALSE(negative.plugin->geometry());
    EXPECT_EQ(count(negative.shot(), QRect(QPoint(10, 10), QPoint(409, 309)), isRed), 0);

    MarginsBench noPicture;
    noPicture.host.setPixmap(QPixmap());
    EXPECT_FALSE(noPicture.plugin->geometry());
    EXPECT_EQ(count(noPicture.shot(), QRect(0, 0, 420, 320), isRed), 0);
}

TEST(MarginsPluginTest, AnInvalidSizeShowsTheRequirements) {
    MarginsBench bench;
    bench.print->setWidth("abc");
    emit bench.print->dataChanged();
    EXPECT_FALSE(bench.plugin->isValid());
    const ErrorReport errors = bench.plugin->getErrors();
    EXPECT_EQ(errors.title, "Margins Plugin requirements");
    EXPECT_EQ(errors.messages, QList<QString>{"Width is not a number."});
    EXPECT_FALSE(bench.plugin->geometry());
    bench.print->setWidth("6");
    emit bench.print->layoutChanged();
    EXPECT_TRUE(bench.plugin->isValid());
}

TEST(MarginsPluginTest, EachSignalRepaintsOnceWhateverHowOftenTheModelWasSet) {
    MarginsBench bench;
    bench.plugin->setModel(bench.print);
    bench.plugin->setModel(bench.print);
    PaintCounter counter(&bench.host);
    emit bench.print->dataChanged();
    EXPECT_EQ(counter.paints, 1);
    emit bench.print->layoutChanged();
    EXPECT_EQ(counter.paints, 2);
    // A second plugin on another host follows the same print on its own.
    ImageWidget other;
    other.resize(100, 100);
    auto* second = new MarginsPlugin;
    other.addPlugin(second);
    second->setModel(bench.print);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    PaintCounter otherCounter(&other);
    emit bench.print->dataChanged();
    EXPECT_EQ(counter.paints, 3);
    EXPECT_EQ(otherCounter.paints, 1);
    // A replaced print is no longer followed.
    auto replacement = std::make_shared<PrintData>();
    bench.plugin->setModel(replacement);
    const int before = counter.paints;
    emit bench.print->dataChanged();
    EXPECT_EQ(counter.paints, before);
}
