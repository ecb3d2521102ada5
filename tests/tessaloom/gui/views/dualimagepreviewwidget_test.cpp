#include "viewfixtures.h"
#include "support/recordingpaintdevice.h"

#include "tessaloom/gui/views/compositeimagepreviewwidget.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagesyncmediator.h"
#include "tessaloom/gui/views/imagewidget.h"
#include "tessaloom/gui/views/splitimagepreviewwidget.h"

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace viewfixtures;

namespace {

void wheelOnViewport(ImagePreviewWidget& preview, const QPointF& position, int delta) {
    QWidget* viewport = preview.scrollArea()->viewport();
    QWheelEvent wheel(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

} // namespace

TEST(CompositeImagePreviewWidgetTest, ShowsOnePreviewAndEmitsOncePerModeChange) {
    auto* first = new ImagePreviewWidget;
    auto* second = new ImagePreviewWidget;
    CompositeImagePreviewWidget composite(first, second);
    composite.resize(500, 400);
    composite.show();
    QSignalSpy changed(&composite, &DualImagePreviewWidget::previewModeChanged);
    EXPECT_EQ(composite.currentPreview(), first);
    composite.setPreviewMode(FIRST);
    EXPECT_EQ(changed.count(), 0);
    QSignalSpy refreshed(second, &ImagePreviewWidget::viewUpdated);
    composite.setPreviewMode(SECOND);
    composite.setPreviewMode(SECOND);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<PreviewMode>(), SECOND);
    EXPECT_EQ(composite.currentPreview(), second);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(first->parentWidget(), &composite);

    // Each preview has its own toolbar holding the four shared zoom actions.
    for (ImagePreviewWidget* preview : {first, second}) {
        const QList<QAction*> onBar = preview->addToolBar()->actions();
        ASSERT_EQ(onBar.size(), 4);
        EXPECT_EQ(onBar.at(0), composite.zoomInAction());
        EXPECT_EQ(onBar.at(3), composite.maximizeAction());
    }
    EXPECT_EQ(composite.zoomInAction()->shortcut(), QKeySequence(QKeySequence::ZoomIn));
}

TEST(CompositeImagePreviewWidgetTest, ActionsFollowTheFirstPreviewAndZoomBoth) {
    auto* first = new ImagePreviewWidget;
    auto* second = new ImagePreviewWidget;
    CompositeImagePreviewWidget composite(first, second);
    composite.resize(500, 400);
    composite.show();
    QCoreApplication::processEvents();
    const QSize viewport = first->scrollArea()->maximumViewportSize();

    second->setImage(filled(viewport * 2));
    EXPECT_FALSE(composite.zoomInAction()->isEnabled());
    first->setImage(filled(viewport * 2));
    EXPECT_TRUE(composite.zoomInAction()->isEnabled());
    EXPECT_TRUE(composite.maximizeAction()->isEnabled());
    EXPECT_FALSE(composite.zoomOutAction()->isEnabled());
    EXPECT_FALSE(composite.fitAction()->isEnabled());

    composite.zoomInAction()->trigger();
    EXPECT_DOUBLE_EQ(first->currentScale(), 0.625);
    EXPECT_DOUBLE_EQ(second->currentScale(), 0.625);
    EXPECT_TRUE(composite.zoomOutAction()->isEnabled());
    EXPECT_TRUE(composite.fitAction()->isEnabled());

    // A wheel step over either preview zooms both about the same point.
    wheelOnViewport(*second, QPointF(100, 80), 120);
    EXPECT_DOUBLE_EQ(first->currentScale(), 0.78125);
    EXPECT_DOUBLE_EQ(second->currentScale(), 0.78125);
    EXPECT_EQ(first->horizontalScrollBar()->value(), second->horizontalScrollBar()->value());

    composite.fitAction()->trigger();
    EXPECT_DOUBLE_EQ(first->currentScale(), 0.5);
    EXPECT_DOUBLE_EQ(second->currentScale(), 0.5);
    composite.maximizeAction()->trigger();
    EXPECT_DOUBLE_EQ(first->currentScale(), 1.0);
    EXPECT_DOUBLE_EQ(second->currentScale(), 1.0);
}

TEST(ImageSyncMediatorTest, MirrorsScrollingWithoutPullingBack) {
    struct Case {
        const char* name;
        int firstMaximum, secondMaximum;
        bool moveFirst;
        int value;
        int expectedFirst, expectedSecond;
    };
    const Case cases[] = {
        {"same ranges", 1000, 1000, true, 300, 300, 300},
        {"first longer", 1000, 500, true, 800, 800, 500},
        {"second longer", 500, 1000, false, 800, 500, 800},
        {"within both", 1000, 500, false, 200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePreviewWidget first;
        ImagePreviewWidget second;
        ImageSyncMediator mediator(&first, &second);
        for (auto [preview, maximum] :
             {std::pair{&first, c.firstMaximum}, std::pair{&second, c.secondMaximum}}) {
            preview->horizontalScrollBar()->setRange(0, maximum);
            preview->verticalScrollBar()->setRange(0, maximum);
        }
        QScrollBar* moved = c.moveFirst ? first.horizontalScrollBar() : second.horizontalScrollBar();
        moved->setValue(c.value);
        EXPECT_EQ(first.horizontalScrollBar()->value(), c.expectedFirst);
        EXPECT_EQ(second.horizontalScrollBar()->value(), c.expectedSecond);
        QScrollBar* movedVertical = c.moveFirst ? first.verticalScrollBar() : second.verticalScrollBar();
        movedVertical->setValue(c.value);
        EXPECT_EQ(first.verticalScrollBar()->value(), c.expectedFirst);
        EXPECT_EQ(second.verticalScrollBar()->value(), c.expectedSecond);
    }
}

namespace {

class SplitTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = new ImagePreviewWidget;
        second = new ImagePreviewWidget;
        split = std::make_unique<SplitImagePreviewWidget>(first, second);
        split->resize(801, 400);
        split->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(split->container()->width(), 801);
    }

    int width() const { return split->container()->width(); }
    int height() const { return split->container()->height(); }

    ImagePreviewWidget* first = nullptr;
    ImagePreviewWidget* second = nullptr;
    std::unique_ptr<SplitImagePreviewWidget> split;
};

} // namespace

TEST_F(SplitTest, SplitValueSetsMasksAndDivider) {
    struct Case {
        double value;
        double stored;
        int boundary;
        bool dividerShown;
    };
    const Case cases[] = {
        {0.5, 0.5, 400, true},  {0.3, 0.3, 240, true},  {0.0, 0.0, 0, false},
        {1.0, 1.0, 801, false}, {1.7, 1.0, 801, false}, {-0.2, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        split->setSplitValue(c.value);
        EXPECT_DOUBLE_EQ(split->splitValue(), c.stored);
        EXPECT_FALSE(split->isSingleMode());
        EXPECT_EQ(split->divider()->isVisible(), c.dividerShown);
        // A preview left without room is hidden rather than shown whole.
        EXPECT_EQ(first->isVisible(), c.boundary > 0);
        EXPECT_EQ(second->isVisible(), c.boundary < width());
        if (c.boundary > 0) {
            EXPECT_EQ(first->mask(), QRegion(0, 0, c.boundary, height()));
        }
        if (c.boundary < width()) {
            EXPECT_EQ(second->mask(), QRegion(c.boundary, 0, width() - c.boundary, height()));
        }
        if (c.dividerShown) {
            EXPECT_EQ(split->divider()->geometry(),
                      QRect(QPoint(c.boundary - 5, 0), QPoint(c.boundary + 4, height() - 1)));
        }
    }
    split->setSplitValue(0.5);
    EXPECT_EQ(first->mask().boundingRect(), QRect(QPoint(0, 0), QPoint(399, height() - 1)));
    EXPECT_EQ(second->mask().boundingRect(), QRect(QPoint(400, 0), QPoint(800, height() - 1)));
    EXPECT_EQ(split->divider()->geometry().left(), 395);
    EXPECT_EQ(split->divider()->geometry().right(), 404);
}

TEST_F(SplitTest, HorizontalSplitAndSingleMode) {
    split->setSplitOrientation(HORIZONTAL_SPLIT);
    split->setSplitValue(0.25);
    const int s = static_cast<int>(height() * 0.25);
    EXPECT_EQ(first->mask(), QRegion(0, 0, width(), s));
    EXPECT_EQ(second->mask(), QRegion(0, s, width(), height() - s));
    EXPECT_EQ(split->divider()->geometry(), QRect(QPoint(0, s - 5), QPoint(width() - 1, s + 4)));
    EXPECT_EQ(split->divider()->cursor().shape(), Qt::SplitVCursor);

    QSignalSpy changed(split.get(), &DualImagePreviewWidget::previewModeChanged);
    split->setPreviewMode(FIRST);
    split->setPreviewMode(FIRST);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(split->isSingleMode());
    EXPECT_FALSE(split->divider()->isVisible());
    EXPECT_TRUE(first->mask().isEmpty());
    EXPECT_EQ(first->geometry(), QRect(0, 0, width(), height()));

    split->setSplitOrientation(VERTICAL_SPLIT);
    EXPECT_FALSE(split->isSingleMode());
    EXPECT_TRUE(split->divider()->isVisible());
    EXPECT_EQ(first->mask(), QRegion(0, 0, static_cast<int>(width() * 0.25), height()));
}

TEST_F(SplitTest, DraggingTheDividerMovesTheSplitAndStopsAtTheEdges) {
    QWidget* divider = split->divider();
    const QPoint grip(5, 100);
    struct Case {
        int containerX;
        double expected;
    };
    const Case cases[] = {{200, 200.0 / 801}, {-300, 0.0}, {1500, 1.0}, {801, 1.0}, {600, 600.0 / 801}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.containerX);
        split->setSplitValue(0.5);
        QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(divider, divider->mapFrom(split->container(), QPoint(c.containerX, 100)));
        QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier,
                            divider->mapFrom(split->container(), QPoint(c.containerX, 100)));
        EXPECT_DOUBLE_EQ(split->splitValue(), c.expected);
        EXPECT_EQ(divider->isVisible(), c.expected > 0.0 && c.expected < 1.0);
    }
}

TEST_F(SplitTest, ResizingKeepsTheFractionAndTheDividerPaintsOneLine) {
    split->setSplitValue(0.3);
    split->resize(1001, 400);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(split->splitValue(), 0.3);
    EXPECT_EQ(first->mask(), QRegion(0, 0, static_cast<int>(width() * 0.3), height()));

    QWidget* divider = split->divider();
    RecordingPaintDevice device(divider->size());
    QPainter painter(&device);
    divider->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    // Everything but the line is see-through.
    QList<RecordedPrimitive> rects;
    for (const RecordedPrimitive& r : device.ofKind(RecordedPrimitive::Rect)) {
        if (r.brush.style() != Qt::NoBrush && r.brush.color().alpha() > 0)
            rects.append(r);
    }
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects[0].rect.toRect(), QRect(4, 0, 1, divider->height()));
    EXPECT_EQ(rects[0].brush.color(), divider->palette().color(QPalette::Mid));
}
