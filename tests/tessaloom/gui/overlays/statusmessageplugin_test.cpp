#include "support/qtprinters.h"
#include "support/recordingpaintdevice.h"

#include "tessaloom/gui/overlays/plugindrawingutils.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = RecordedPrimitive::Kind;

// Paints a region of the widget into a recording device, in widget coordinates.
std::unique_ptr<RecordingPaintDevice> record(QWidget& widget, const QRect& region) {
    auto device = std::make_unique<RecordingPaintDevice>(widget.size());
    QPainter painter(device.get());
    widget.render(&painter, region.topLeft(), QRegion(region));
    painter.end();
    return device;
}

QList<RecordedPrimitive> textsIn(const RecordingPaintDevice& device, const QColor& color) {
    QList<RecordedPrimitive> texts;
    for (const RecordedPrimitive& text : device.ofKind(Kind::Text)) {
        if (text.pen.color() == color)
            texts.append(text);
    }
    return texts;
}

struct ShownHost {
    ShownHost() {
        host.resize(300, 200);
        host.addPlugin(plugin);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    ImageWidget host;
    StatusMessagePlugin* plugin = new StatusMessagePlugin;
};

} // namespace

TEST(StatusMessagePluginTest, EmptyMessageDrawsNothingEvenWhileEnabled) {
    ShownHost shown;
    shown.plugin->setEnabled(true);
    EXPECT_TRUE(shown.plugin->isValid());
    EXPECT_TRUE(shown.plugin->getErrors().isEmpty());
    EXPECT_TRUE(shown.plugin->getErrors().title.isEmpty());
    EXPECT_TRUE(shown.plugin->getActions().isEmpty());
    const auto device = record(shown.host, shown.host.rect());
    EXPECT_TRUE(device->ofKind(Kind::Text).isEmpty());
}

TEST(StatusMessagePluginTest, TwoLinesAreCentredOnTheVisibleAreaAlsoAfterAPartialRepaint) {
    ShownHost shown;
    shown.plugin->setEnabled(true);
    const QString message = "Computing depth map\n42 %";
    shown.plugin->setMessage(message);
    EXPECT_EQ(shown.plugin->message(), message);

    QFont bold = shown.host.font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics metrics(bold);
    QRect expected = PluginDrawingUtils::findTextRectangle(message, bold, Qt::AlignCenter);
    expected.moveCenter(QRect(0, 0, 300, 200).center());

    // A repaint of the whole widget, then of its lower right quarter only (as under a closing menu).
    for (const QRect& region : {QRect(0, 0, 300, 200), QRect(150, 100, 150, 100)}) {
        SCOPED_TRACE(testing::Message() << region.x() << "," << region.y());
        const auto device = record(shown.host, region);
        const QList<RecordedPrimitive> white = textsIn(*device, Qt::white);
        ASSERT_EQ(white.size(), 2);
        EXPECT_EQ(white[0].text, "Computing depth map");
        EXPECT_EQ(white[1].text, "42 %");
        EXPECT_EQ(white[0].rect.left(), expected.left());
        EXPECT_NEAR(white[0].rect.top(), expected.top() + metrics.ascent(), 1.0);
        EXPECT_GT(white[1].rect.top(), white[0].rect.top());
        EXPECT_EQ(white[0].font.weight(), QFont::Bold);
        EXPECT_EQ(textsIn(*device, Qt::black).size(), 8);
        for (const RecordedPrimitive& text : device->ofKind(Kind::Text))
            EXPECT_EQ(text.compositionMode, QPainter::CompositionMode_SourceOver);
    }
}

TEST(ImageWidgetPluginTest, VisibleAreaIsTheHostsPartOnScreen) {
    StatusMessagePlugin alone;
    EXPECT_EQ(alone.getVisibleArea(), QRect());
    // Without a host the flag changes and nothing is painted.
    alone.setEnabled(true);
    EXPECT_TRUE(alone.isEnabled());
    alone.repaint();

    ImageWidget hidden;
    hidden.resize(120, 80);
    auto* onHidden = new StatusMessagePlugin;
    hidden.addPlugin(onHidden);
    EXPECT_EQ(onHidden->getVisibleArea(), QRect(0, 0, 120, 80));

    ImagePreviewWidget preview;
    preview.resize(200, 150);
    auto* tool = new StatusMessagePlugin;
    preview.addPlugin(tool);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    preview.setPreScaledImage(picture, picture);
    QCoreApplication::processEvents();
    preview.horizontalScrollBar()->setValue(100);
    preview.verticalScrollBar()->setValue(50);
    QCoreApplication::processEvents();
    const QSize viewport = preview.imageWidget()->parentWidget()->size();
    EXPECT_EQ(tool->getVisibleArea(), QRect(QPoint(100, 50), viewport));
}
