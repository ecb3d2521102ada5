/*
 * Tests four small widgets independently of each other: a scroll bar with marks, a tooltip event
 * filter, a line of image counts and a scroll area that keeps its panel's width. The scroll bar
 * gets a style with a fixed groove and its marks are read from recorded primitives. The others are
 * driven by direct calls, with events processed where a layout has to settle first.
 */
#include "viewfixtures.h"
#include "support/recordingpaintdevice.h"

#include "tessaloom/gui/views/listviewtooltip.h"
#include "tessaloom/gui/views/markedscrollbar.h"
#include "tessaloom/gui/views/sequenceinfowidget.h"
#include "tessaloom/gui/views/sidebarscrollarea.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QProxyStyle>
#include <QStringListModel>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

using namespace viewfixtures;

namespace {

// Puts a horizontal bar's groove at x 17 to 216.
class GrooveStyle final : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        // The corners are inclusive, so the groove is 200 pixels wide. Fixing it makes the
        // expected mark positions independent of the platform's style.
        if (control == CC_ScrollBar && sub == SC_ScrollBarGroove)
            return QRect(QPoint(17, 0), QPoint(216, 15));
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

QList<QRect> markRects(MarkedScrollBar& bar, const QColor& color) {
    RecordingPaintDevice device(bar.size());
    QPainter painter(&device);
    // DrawChildren alone leaves out the window background that render would otherwise draw, and
    // the empty region stands for the whole widget.
    bar.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    QList<QRect> marks;
    for (const RecordedPrimitive& r : device.ofKind(RecordedPrimitive::Rect)) {
        if (r.pen.color() == color && r.brush.style() == Qt::NoBrush)
            marks.append(r.rect.toRect());
    }
    return marks;
}

} // namespace

TEST(MarkedScrollBarTest, MarksStandAtTheirValuesAcrossTheGroove) {
    // Declared before the bar because setStyle does not take ownership, so the style has to
    // outlive the bar.
    GrooveStyle style;
    MarkedScrollBar bar(Qt::Horizontal);
    bar.setStyle(&style);
    bar.resize(240, 16);
    bar.setRange(0, 100);
    const QColor mark(200, 10, 10);
    // Over the groove from 17 to 216, value 50 of 100 falls at 17 + 199 * 50 / 100 = 116.5, cut to
    // 116, and value 100 falls on the last pixel, 216.
    bar.addHighlight(50, mark);
    bar.addHighlight(100, mark);
    EXPECT_EQ(markRects(bar, mark),
              (QList<QRect>{QRect(QPoint(116, 0), QPoint(116, 15)), QRect(QPoint(216, 0), QPoint(216, 15))}));
    bar.resetHighlights();
    EXPECT_TRUE(markRects(bar, mark).isEmpty());

    // The mark is added again so that the empty result below is due to the range 0 to 0, which has
    // no length to place a mark on.
    bar.addHighlight(50, mark);
    bar.setRange(0, 0);
    EXPECT_TRUE(markRects(bar, mark).isEmpty());
}

TEST(ListViewTooltipTest, ShowsTheItemsToolTipAndConsumesTheEvent) {
    QStringListModel model({"first", "second"});
    QListView view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    ListViewTooltip tooltip;
    const QPoint onItem = view.visualRect(model.index(0, 0)).center();
    QHelpEvent overItem(QEvent::ToolTip, onItem, view.viewport()->mapToGlobal(onItem));
    EXPECT_TRUE(tooltip.eventFilter(view.viewport(), &overItem));
    // The two short rows end well above y = 180, so this point hits no item and the event is
    // passed on.
    QHelpEvent overNothing(QEvent::ToolTip, QPoint(150, 180), view.viewport()->mapToGlobal(QPoint(150, 180)));
    EXPECT_FALSE(tooltip.eventFilter(view.viewport(), &overNothing));
    QEvent other(QEvent::MouseMove);
    EXPECT_FALSE(tooltip.eventFilter(view.viewport(), &other));
    // The parent of this child is not an item view, so even a tooltip event has to be left alone.
    QWidget plain;
    QWidget child(&plain);
    EXPECT_FALSE(tooltip.eventFilter(&child, &overItem));
}

TEST(SequenceInfoWidgetTest, CountsImagesUsedAndSelected) {
    SequenceInfoWidget info;
    EXPECT_EQ(info.alignment(), Qt::AlignCenter);
    info.update();
    EXPECT_EQ(info.text(), "Images 0 / used 0 / selected 0");
    // Lower case letters give disabled views: c, f and i leave 9 of the 12 in use.
    auto files = views("ABcDEfGHiJKL");
    info.setModel(files);
    EXPECT_EQ(info.text(), "Images 12 / used 9 / selected 0");
    info.setSelectedCount(2);
    info.setFileName("IMG_0007.jpg");
    EXPECT_EQ(info.text(), "Images 12 / used 9 / selected 2 / IMG_0007.jpg");
    files->item(0)->setEnabled(false);
    info.setFileName("");
    EXPECT_EQ(info.text(), "Images 12 / used 8 / selected 2");
    // No setter is called after this, so the new text shows that the widget follows changes of the
    // list by itself.
    files->append(view("M"));
    EXPECT_EQ(info.text(), "Images 13 / used 9 / selected 2");

    auto other = views("AB");
    info.setModel(other);
    // The old list is no longer followed, so removing from it changes nothing. The selected count
    // of 2 was set by hand and survives the change of model.
    files->remove(0);
    EXPECT_EQ(info.text(), "Images 2 / used 2 / selected 2");
}

TEST(SidebarScrollAreaTest, NeverNarrowerThanItsPanel) {
    SidebarScrollArea area;
    area.resize(200, 300);
    area.show();
    QCoreApplication::processEvents();
    auto* panel = new QWidget;
    panel->setMinimumWidth(320);
    area.setWidget(panel);
    area.setWidgetResizable(true);
    area.resize(250, 300);
    // Lets pending layout and resize events arrive before the minimum width is read.
    QCoreApplication::processEvents();
    EXPECT_GE(area.minimumWidth(), 320);
    // The request for 100 is raised to the minimum width, since QWidget::resize respects it.
    area.resize(100, 300);
    EXPECT_GE(area.width(), 320);
    QCoreApplication::processEvents();
    EXPECT_GE(area.viewport()->width(), 320) << "the frame and the vertical bar do not cut the panel";
}
