#include "support/qtprinters.h"
#include "support/recordingpaintdevice.h"

#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/lensorientationdata.h"
#include "data/marginspositiondata.h"
#include "data/printdata.h"
#include "tessaloom/gui/overlays/bandingstoggleaction.h"
#include "tessaloom/gui/overlays/bandingstoolplugin.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Kind = RecordedPrimitive::Kind;

// The picture's gray, and what a dark and a light stripe make of it.
constexpr int GRAY = 128;
constexpr int DARK = 112;  // 128 x (1 - 32 / 255)
constexpr int LIGHT = 144; // 128 + 127 x 32 / 255

// A print of width x height inches without margins shown as a picture of that size, centred
// in a host of the given size.
struct BandingsBench {
    BandingsBench(const QString& pitch, const QString& resolution, QSize picture = QSize(800, 600),
                  QSize widget = QSize(800, 600), const QString& width = "4", const QString& height = "3") {
        print->setOpticalPitch(pitch);
        print->setHorizontalResolution(resolution);
        print->setWidth(width);
        print->setHeight(height);
        print->setMarginWidth("0");
        print->setMarginHeight("0");
        host.resize(widget);
        host.setAlignment(Qt::AlignCenter);
        if (!picture.isEmpty()) {
            QPixmap pixmap(picture);
            pixmap.fill(QColor(GRAY, GRAY, GRAY));
            host.setPixmap(pixmap);
        }
        host.addPlugin(tool);
        tool->setModel(print);
        tool->setEnabled(true);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // The host as shown, as gray values along the middle row (vertical bands) or column.
    QList<int> profile() {
        const QImage image = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const bool vertical = print->lensOrientation() == LensOrientationData::VERTICAL;
        QList<int> values;
        const int length = vertical ? image.width() : image.height();
        for (int i = 0; i < length; ++i)
            values.append(
                qGreen(vertical ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i)));
        return values;
    }
    // How many pixels differ from the picture's gray.
    int drawnSamples(const QImage& image) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGreen(image.pixel(x, y)) != GRAY ? 1 : 0;
        return n;
    }

    std::shared_ptr<PrintData> print = std::make_shared<PrintData>();
    ImageWidget host;
    BandingsToolPlugin* tool = new BandingsToolPlugin;
};

} // namespace

TEST(BandingsToolPluginTest, TheWorkedExampleGivesElevenAlternatingStripes) {
    BandingsBench bench("60.2", "720");
    const QList<QRect> stripes = bench.tool->stripes();
    ASSERT_EQ(stripes.size(), 11);
    // Offsets from the centre column 400: the outer stripes clipped to the picture.
    const QList<int> edges{-400, -375, -292, -208, -125, -42, 42, 125, 208, 292, 375, 400};
    for (qsizetype i = 0; i < stripes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stripes[i], QRect(QPoint(400 + edges[i], 0), QPoint(400 + edges[i + 1], 599)));
    }
    // Dark, light, ..., dark: inside each stripe its own shade, on a shared edge column both.
    const QList<int> shown = bench.profile();
    for (qsizetype i = 0; i < stripes.size(); ++i) {
        SCOPED_TRACE(i);
        const int expected = i % 2 == 0 ? DARK : LIGHT;
        for (int x = stripes[i].left() + 1; x < std::min(stripes[i].right(), 800); ++x)
            ASSERT_NEAR(shown[x], expected, 1) << x;
    }
    // Dark then light on the edge between stripes 0 and 1, light then dark between 1 and 2.
    EXPECT_NEAR(shown[25], 112 + (255 - 112) * 32 / 255, 1);
    EXPECT_NEAR(shown[108], 144 * (255 - 32) / 255, 1);
}

TEST(BandingsToolPluginTest, APeriodOfAtLeastThePageIsOneDarkBand) {
    const struct {
        const char* pitch;
        const char* resolution;
    } cases[] = {
        // An exact number of pixels per lens: no beat at all.
        {"60", "720"},
        {"100", "1000"},
        {"1000", "10000"},
        // A beat slower than the page.
        {"60.01", "720"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        BandingsBench bench(c.pitch, c.resolution);
        EXPECT_EQ(bench.tool->stripes(), QList<QRect>{QRect(QPoint(0, 0), QPoint(800, 599))});
        const QImage image = bench.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QPoint p : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599)})
            EXPECT_NEAR(qGreen(image.pixel(p)), DARK, 1);
    }
}

TEST(BandingsToolPluginTest, StripesFollowTheLensOrientationAndStayOnThePicture) {
    // A square page in a larger host: the picture starts at (100, 50).
    BandingsBench bench("60.2", "720", QSize(800, 800), QSize(1000, 900), "4", "4");
    QList<QRect> stripes = bench.tool->stripes();
    ASSERT_EQ(stripes.size(), 11);
    EXPECT_EQ(stripes[0], QRect(QPoint(100, 50), QPoint(125, 849)));
    EXPECT_EQ(stripes[5], QRect(QPoint(458, 50), QPoint(542, 849)));
    EXPECT_EQ(stripes[10], QRect(QPoint(875, 50), QPoint(900, 849)));
    QList<int> shown = bench.profile();
    // Beside the picture the host's own background stays as it is.
    EXPECT_EQ(shown[50], shown[0]);
    EXPECT_NEAR(shown[110], DARK, 1);
    EXPECT_NEAR(shown[500], LIGHT, 1);

    bench.print->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_EQ(bench.tool->toggleAction()->iconName(), "bandings-horizontal");
    stripes = bench.tool->stripes();
    ASSERT_EQ(stripes.size(), 11);
    EXPECT_EQ(stripes[0], QRect(QPoint(100, 50), QPoint(899, 75)));
    EXPECT_EQ(stripes[5], QRect(QPoint(100, 408), QPoint(899, 492)));
    EXPECT_EQ(stripes[10], QRect(QPoint(100, 825), QPoint(899, 850)));
    shown = bench.profile();
    EXPECT_NEAR(shown[60], DARK, 1);
    EXPECT_NEAR(shown[450], LIGHT, 1);
    // Now the height is checked instead of the width.
    bench.print->setWidth("");
    emit bench.print->dataChanged();
    EXPECT_TRUE(bench.tool->isValid());
    bench.print->setHeight("");
    emit bench.print->dataChanged();
    EXPECT_FALSE(bench.tool->isValid());
}

TEST(BandingsToolPluginTest, TheValidatorsWorstCaseStillShowsStripesOnEveryColumn) {
    // Pitch 1000 at 9500 ppi over a 100 in page: 50,001 stripes of a fiftieth of a pixel.
    BandingsBench bench("1000", "9500", QSize(800, 800), QSize(800, 800), "100", "100");
    EXPECT_EQ(bench.tool->stripes().size(), 50001);
    const QImage image = bench.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(bench.drawnSamples(image), 800 * 800);
}

TEST(BandingsToolPluginTest, AnInvalidPrintShowsTheRequirements) {
    BandingsBench bench("", "720");
    EXPECT_FALSE(bench.tool->isValid());
    const ErrorReport errors = bench.tool->getErrors();
    EXPECT_EQ(errors.title, "Bandings Tool requirements");
    EXPECT_EQ(errors.messages, QList<QString>{"Optical pitch is mandatory."});
    RecordingPaintDevice device(bench.host.size());
    QPainter painter(&device);
    bench.host.render(&painter);
    painter.end();
    EXPECT_TRUE(device.texts().contains("Bandings Tool requirements"));
    EXPECT_TRUE(device.texts().contains("Optical pitch is mandatory."));
    EXPECT_TRUE(device.ofKind(Kind::Image).isEmpty());
    EXPECT_TRUE(bench.tool->stripes().isEmpty());
    // Mended and announced, it draws again.
    bench.print->setOpticalPitch("60.2");
    emit bench.print->dataChanged();
    EXPECT_EQ(bench.tool->stripes().size(), 11);
}

TEST(BandingsToolPluginTest, WithoutPictureOrPageNothingIsDrawn) {
    BandingsBench noPicture("60.2", "720", QSize());
    EXPECT_TRUE(noPicture.tool->stripes().isEmpty());
    const QImage empty = noPicture.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage plain(empty.size(), empty.format());
    plain.fill(empty.pixel(0, 0));
    EXPECT_EQ(empty, plain);
    // A hand-edited negative margin leaves a page of -2 inches.
    BandingsBench negative("60.2", "720");
    negative.print->setMarginsPosition(MarginsPositionData::OUTSIDE);
    negative.print->setMarginWidth("-3");
    emit negative.print->layoutChanged();
    EXPECT_TRUE(negative.tool->stripes().isEmpty());
    EXPECT_EQ(negative.drawnSamples(negative.host.grab().toImage().convertToFormat(QImage::Format_RGB32)), 0);
    // Before any print data the tool is valid and silent.
    BandingsToolPlugin unbound;
    EXPECT_TRUE(unbound.isValid());
    EXPECT_TRUE(unbound.stripes().isEmpty());
}

TEST(BandingsToolPluginTest, ItsToggleSwitchesItAndPrintChangesRepaint) {
    BandingsBench bench("60.2", "720");
    BandingsToolPlugin& tool = *bench.tool;
    const QList<QAction*> actions = tool.getActions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0], tool.toggleAction());
    EXPECT_EQ(actions[0]->parent(), &tool);
    EXPECT_EQ(tool.toggleAction()->model(), bench.print);
    tool.setEnabled(false);
    tool.toggleAction()->setChecked(true);
    EXPECT_TRUE(tool.isEnabled());
    tool.toggleAction()->setChecked(false);
    EXPECT_FALSE(tool.isEnabled());
    tool.setEnabled(true);

    bench.print->setOpticalPitch("60");
    EXPECT_EQ(tool.stripes().size(), 1);
    bench.print->setOpticalPitch("60.2");
    emit bench.print->dataChanged();
    EXPECT_EQ(tool.stripes().size(), 11);

    QObject* object = &tool;
    EXPECT_NE(object->qt_metacast("Observer<PrintData>"), nullptr);
    EXPECT_NE(object->qt_metacast("BandingsToolPlugin"), nullptr);
    EXPECT_EQ(qobject_cast<ImageWidgetPlugin*>(object), &tool);
}
