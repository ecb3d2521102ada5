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

#include <memory>

namespace {

using Kind = RecordedPrimitive::Kind;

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
            pixmap.fill(Qt::gray);
            host.setPixmap(pixmap);
        }
        host.addPlugin(tool);
        tool->setModel(print);
        tool->setEnabled(true);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // The stripes as drawn: each fill in the overlay's two colours.
    QList<RecordedPrimitive> bands() {
        RecordingPaintDevice device(host.size());
        QPainter painter(&device);
        host.render(&painter);
        painter.end();
        QList<RecordedPrimitive> result;
        for (const RecordedPrimitive& rect : device.ofKind(Kind::Rect)) {
            if (rect.brush.color().alpha() == 32)
                result.append(rect);
        }
        return result;
    }

    std::shared_ptr<PrintData> print = std::make_shared<PrintData>();
    ImageWidget host;
    BandingsToolPlugin* tool = new BandingsToolPlugin;
};

// A filled rectangle from the near to the far pixel, both included.
QRectF span(int left, int top, int right, int bottom) { return QRectF(QRect(QPoint(left, top), QPoint(right, bottom))); }

} // namespace

TEST(BandingsToolPluginTest, TheWorkedExampleGivesElevenAlternatingStripes) {
    BandingsBench bench("60.2", "720");
    const QList<RecordedPrimitive> bands = bench.bands();
    ASSERT_EQ(bands.size(), 11);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        const bool dark = i % 2 == 0;
        EXPECT_EQ(bands[i].compositionMode,
                  dark ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_Screen);
        EXPECT_EQ(bands[i].brush.color(), dark ? QColor(0, 0, 0, 32) : QColor(255, 255, 255, 32));
        EXPECT_EQ(bands[i].rect.top(), 0);
        EXPECT_EQ(bands[i].rect.height(), 600);
        // Neighbours share their edge column.
        if (i > 0) {
            EXPECT_EQ(bands[i].rect.left(), bands[i - 1].rect.right() - 1);
        }
    }
    // Offsets from the centre column 400.
    EXPECT_EQ(bands[0].rect, span(0, 0, 25, 599));
    EXPECT_EQ(bands[5].rect, span(358, 0, 442, 599));
    EXPECT_EQ(bands[10].rect, span(775, 0, 800, 599));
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
        const QList<RecordedPrimitive> bands = bench.bands();
        ASSERT_EQ(bands.size(), 1);
        EXPECT_EQ(bands[0].rect, span(0, 0, 800, 599));
        EXPECT_EQ(bands[0].compositionMode, QPainter::CompositionMode_Multiply);
    }
}

TEST(BandingsToolPluginTest, StripesFollowTheLensOrientationAndStayOnThePicture) {
    // A square page in a larger host: the picture starts at (100, 50).
    BandingsBench bench("60.2", "720", QSize(800, 800), QSize(1000, 900), "4", "4");
    QList<RecordedPrimitive> bands = bench.bands();
    ASSERT_EQ(bands.size(), 11);
    EXPECT_EQ(bands[0].rect, span(100, 50, 125, 849));
    EXPECT_EQ(bands[5].rect, span(458, 50, 542, 849));
    EXPECT_EQ(bands[10].rect, span(875, 50, 900, 849));

    bench.print->setLensOrientation(LensOrientationData::HORIZONTAL);
    EXPECT_EQ(bench.tool->toggleAction()->iconName(), "bandings-horizontal");
    bands = bench.bands();
    ASSERT_EQ(bands.size(), 11);
    EXPECT_EQ(bands[0].rect, span(100, 50, 899, 75));
    EXPECT_EQ(bands[5].rect, span(100, 408, 899, 492));
    EXPECT_EQ(bands[10].rect, span(100, 825, 899, 850));
    // Now the height is checked instead of the width.
    bench.print->setWidth("");
    emit bench.print->dataChanged();
    EXPECT_TRUE(bench.tool->isValid());
    bench.print->setHeight("");
    emit bench.print->dataChanged();
    EXPECT_FALSE(bench.tool->isValid());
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
    EXPECT_TRUE(bench.bands().isEmpty());
    // Mended and announced, it draws again.
    bench.print->setOpticalPitch("60.2");
    emit bench.print->dataChanged();
    EXPECT_EQ(bench.bands().size(), 11);
}

TEST(BandingsToolPluginTest, WithoutPictureOrPageNothingIsDrawn) {
    BandingsBench noPicture("60.2", "720", QSize());
    EXPECT_TRUE(noPicture.bands().isEmpty());
    EXPECT_TRUE(noPicture.tool->stripes().isEmpty());
    // A hand-edited negative margin leaves a page of -2 inches.
    BandingsBench negative("60.2", "720");
    negative.print->setMarginsPosition(MarginsPositionData::OUTSIDE);
    negative.print->setMarginWidth("-3");
    emit negative.print->layoutChanged();
    EXPECT_TRUE(negative.bands().isEmpty());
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
    EXPECT_EQ(bench.bands().size(), 1);
    bench.print->setOpticalPitch("60.2");
    emit bench.print->dataChanged();
    EXPECT_EQ(bench.bands().size(), 11);

    QObject* object = &tool;
    EXPECT_NE(object->qt_metacast("Observer<PrintData>"), nullptr);
    EXPECT_NE(object->qt_metacast("BandingsToolPlugin"), nullptr);
    EXPECT_EQ(qobject_cast<ImageWidgetPlugin*>(object), &tool);
}
