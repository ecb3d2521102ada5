/*
 * Exercises the image strips, their delegates and the widgets that hold them by sending real Qt
 * events and checking three results: the shared list, the signals, and the primitives painted. A
 * test usually binds a strip to an ImageListViewModel over a shared FilesData, acts on it, then
 * reads the list back as letters, where upper case is an enabled view and lower case a disabled
 * one. Painting goes into a RecordingPaintDevice, so shapes and colours are compared as values
 * instead of pixels. Pixel positions rest on 90-pixel items laid out from the left edge, so strips
 * are shown and events processed before geometry is read.
 */
#include "generationfixtures.h"
#include "support/modalhelper.h"
#include "support/recordingpaintdevice.h"
#include "viewfixtures.h"

#include "tessaloom/gui/views/abstractthumbdelegate.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/borderlayoutwidget.h"
#include "tessaloom/gui/views/compositeimagelistviewwidget.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/markedscrollbar.h"
#include "tessaloom/gui/views/thumbdelegate.h"
#include "tessaloom/gui/views/thumblistview.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace viewfixtures;
using Kind = RecordedPrimitive::Kind;

namespace {

// A shown strip over a model of the given views, 90-pixel items from x = 0.
template <typename Strip>
struct StripFixture {
    // Each letter becomes one view, and its case sets whether that view is enabled. The strip is
    // shown and pending events are run here because itemRect() is meaningful only once the view
    // has laid out its items.
    explicit StripFixture(const QString& letters, int width = 600)
        : files(views(letters)) {
        model.setModel(files, {});
        strip.setModel(&model);
        strip.resize(width, strip.sizeHint().height() + 20);
        strip.show();
        QCoreApplication::processEvents();
    }
    QString letters() const { return lettersOf(*files); }
    QRect itemRect(int row) const { return strip.visualRect(model.index(row, 0)); }
    QWidget* viewport() const { return strip.viewport(); }

    // Declaration order matters: members are destroyed in reverse, so the strip goes first, while
    // the model it is bound to still exists. Tests read edits back through this same list.
    std::shared_ptr<FilesData> files;
    ImageListViewModel model;
    Strip strip;
};

// Replaces the selection row by row. Going through the selection model with Select adds rows
// without moving the current index, so tests can set selection and current item independently.
void select(AbstractImageListView& strip, const QList<int>& rows) {
    strip.selectionModel()->clearSelection();
    for (int row : rows)
        strip.selectionModel()->select(strip.model()->index(row, 0), QItemSelectionModel::Select);
}

// Builds the payload of a drag that starts in the given strip; the strip's token is what
// identifies the source. The caller owns the result, since drag and drop events only point to
// their data.
QMimeData* stripDrag(const AbstractImageListView& source) {
    auto* data = new QMimeData;
    data->setData(AbstractImageListView::DRAG_SOURCE_FORMAT, source.dragToken().toUtf8());
    return data;
}

// Empty render flags leave out the window background and child widgets, which the default flags
// would include, so the record holds what the viewport paints itself. The painter is ended before
// the device is handed back.
std::unique_ptr<RecordingPaintDevice> recordViewport(QWidget* viewport) {
    auto device = std::make_unique<RecordingPaintDevice>(viewport->size());
    QPainter painter(device.get());
    viewport->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    return device;
}

// The hover buttons' icons are counted as pixmaps by the delegate tests, so this runs before a
// strip is built there. The theme is application-wide and stays set for later tests.
void useIconTheme() {
    QIcon::setThemeSearchPaths({":/icons"});
    QIcon::setThemeName("light-style");
}

} // namespace

// Enabling is offered when the selection holds a disabled view and disabling when it holds an
// enabled one, so a mixed selection offers both. Reversing works on the whole list and stays
// available even with nothing selected.
TEST(AbstractImageListViewTest, SelectionEnablesTheSelectionActions) {
    struct Case {
        QList<int> rows;
        bool remove, enable, disable;
    };
    const Case cases[] = {
        {{0, 1}, true, true, true},   // one enabled, one disabled
        {{0, 2}, true, false, true},  // enabled only
        {{1, 3}, true, true, false},  // disabled only
        {{}, false, false, false},
    };
    StripFixture<ThumbListView> f("AbCdE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        select(f.strip, c.rows);
        EXPECT_EQ(f.strip.deleteSelectedAction()->isEnabled(), c.remove);
        EXPECT_EQ(f.strip.enableSelectedAction()->isEnabled(), c.enable);
        EXPECT_EQ(f.strip.disableSelectedAction()->isEnabled(), c.disable);
        EXPECT_TRUE(f.strip.reverseAction()->isEnabled());
    }
    select(f.strip, {0, 1});
    // Both triggers use one selection: it has to survive the first edit for the second to reach
    // rows 0 and 1 again. The d in row 3 stays disabled because it was not selected.
    f.strip.disableSelectedAction()->trigger();
    EXPECT_EQ(f.letters(), "abCdE");
    f.strip.enableSelectedAction()->trigger();
    EXPECT_EQ(f.letters(), "ABCdE");
}

// Each action gets a fresh strip over "AbCdA", so no case depends on another. Odd and even count
// the enabled views from one, not the rows: the enabled ones are A, C, A, so odd disables the
// first and third and gives "abCda", while even disables just C and gives "AbcdA".
TEST(AbstractImageListViewTest, SequenceActionsEditTheSharedList) {
    struct Case {
        // A pointer to the getter, not to an action, because every case builds its own strip and
        // the action must come from that one.
        QAction* (AbstractImageListView::*action)() const;
        const char* after;
    };
    const Case cases[] = {
        {&AbstractImageListView::reverseAction, "AdCbA"},
        {&AbstractImageListView::trimAction, "abCda"},
        {&AbstractImageListView::extendAction, "ABCDA"},
        {&AbstractImageListView::enableAllAction, "ABCDA"},
        {&AbstractImageListView::disableAllAction, "abcda"},
        {&AbstractImageListView::disableOddImagesAction, "abCda"},
        {&AbstractImageListView::disableEvenImagesAction, "AbcdA"},
        {&AbstractImageListView::deleteAllAction, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        StripFixture<ThumbListView> f("AbCdA");
        (f.strip.*c.action)()->trigger();
        // Reversing names the same letters backwards.
        EXPECT_EQ(f.letters(), QString(c.after));
    }
    // A strip with no model must tolerate its actions being triggered; there is no result to
    // compare, so getting through both calls is the check.
    ThumbListView unbound;
    unbound.reverseAction()->trigger();
    unbound.deleteSelectedAction()->trigger();
}

TEST(AbstractImageListViewTest, DeleteKeyRemovesTheSelectedRows) {
    StripFixture<ThumbListView> f("ABCDEF");
    // The model announces a removal once per contiguous run, so this count tells one removal of
    // rows 1 to 3 from three single ones, which would leave the same letters.
    QSignalSpy removing(&f.model, &QAbstractItemModel::rowsAboutToBeRemoved);
    select(f.strip, {1, 2, 3});
    QTest::keyClick(&f.strip, Qt::Key_Delete);
    EXPECT_EQ(f.letters(), "AEF");
    // One call of the model's list form: a run of rows goes as one removal.
    EXPECT_EQ(removing.count(), 1);

    // With nothing selected, the key press must leave the list as it is.
    select(f.strip, {});
    QTest::keyClick(&f.strip, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(f.letters(), "AEF");
}

// Row 4 spans x 360 to 449. A drop at 444 is in its right half, so B lands before row 5 and the
// list reads "ACDEBFG"; at 365 it lands before row 4, giving "ACDBEFG". Seven items end at 630, so
// 760 is empty space, and there the selection goes to the front.
TEST(AbstractImageListViewTest, DropsMoveTheSelectionBeforeTheRowUnderThePointer) {
    struct Case {
        const char* name;
        std::function<QPoint(const QRect& row4)> position;
        // When markerFromRow4 is set this acts as a flag: zero selects the left edge of row 4, any
        // other value the edge after it. Otherwise it is the x coordinate itself.
        int markerX; // relative to row 4's rectangle, or absolute when row 4 is not under the pointer
        bool markerFromRow4;
        const char* after;
    };
    const Case cases[] = {
        {"right half of row 4", [](const QRect& r) { return QPoint(r.right() - 5, r.center().y()); },
         1 /* right + 1 */, true, "ACDEBFG"},
        {"left half of row 4", [](const QRect& r) { return QPoint(r.left() + 5, r.center().y()); }, 0, true,
         "ACDBEFG"},
        {"empty space", [](const QRect&) { return QPoint(760, 20); }, 0, false, "BACDEFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripFixture<ThumbListView> f("ABCDEFG", 800);
        select(f.strip, {1});
        const QRect row4 = f.itemRect(4);
        const QPoint position = c.position(row4);
        QMimeData* data = stripDrag(f.strip);
        // Enter, move and drop are sent in the order a real drag delivers them. The strip has to
        // accept the enter and report dragging before a marker can be expected.
        QDragEnterEvent enter(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.viewport(), &move);
        EXPECT_TRUE(f.strip.isDragging());

        // Painted between move and drop, the one moment when the insertion marker should be
        // visible.
        const auto device = recordViewport(f.viewport());
        const auto markers = device->ofKind(Kind::Polygon);
        ASSERT_EQ(markers.size(), 1);
        // QRect::right() is the last pixel inside the rectangle, 449 here, so one is added to
        // reach 450, the boundary between rows 4 and 5.
        const int x = c.markerFromRow4 ? (c.markerX ? row4.right() + 1 : row4.left()) : c.markerX;
        // The marker is a filled triangle with no outline, 16 pixels wide at the top edge, its tip
        // 8 pixels down and exactly on the insertion boundary.
        EXPECT_EQ(markers[0].polygon, QPolygonF({QPointF(x + 8, 0), QPointF(x - 8, 0), QPointF(x, 8)}));
        EXPECT_EQ(markers[0].pen.style(), Qt::NoPen);
        EXPECT_EQ(markers[0].brush.color(), f.strip.palette().color(QPalette::Text));

        QDropEvent drop(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.viewport(), &drop);
        EXPECT_EQ(f.letters(), QString(c.after));
        EXPECT_FALSE(f.strip.isDragging());
        // The drop must also clear the marker, not just the dragging state.
        EXPECT_TRUE(recordViewport(f.viewport())->ofKind(Kind::Polygon).isEmpty());
        // Freed only after the last event, since enter, move and drop all refer to this one
        // object.
        delete data;
    }
}

// Two payloads are refused: file URLs, and a token from a strip that is bound to a different
// model. The second shows that having the right format is not enough; the token must match too.
TEST(AbstractImageListViewTest, ForeignDragsAreRefused) {
    StripFixture<ThumbListView> f("ABCDE");
    StripFixture<ThumbListView> other("XY");
    // A selected row gives a wrongly accepted drop something to move, so the unchanged letters
    // below mean something.
    select(f.strip, {0});
    const QPoint position = f.itemRect(3).center();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/photos/new.jpg")});
    std::unique_ptr<QMimeData> fromOtherModel(stripDrag(other.strip));
    for (QMimeData* data : {&files, fromOtherModel.get()}) {
        QDragEnterEvent enter(position, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(f.viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());
        // The drop is sent although the enter was refused, so the drop handler has to reject the
        // data by itself instead of relying on the earlier refusal.
        QDropEvent drop(position, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.viewport(), &drop);
        EXPECT_EQ(f.letters(), "ABCDE");
        EXPECT_FALSE(f.strip.isDragging());
    }
}

TEST(AbstractImageListViewTest, HoverAndSizeHint) {
    StripFixture<ThumbListView> f("ABC");
    // Parks the pointer beyond the three items, which end at x = 270, before the spy is attached,
    // so the count starts from a known position.
    QTest::mouseMove(f.viewport(), QPoint(590, 10));
    QSignalSpy hovered(&f.strip, &AbstractImageListView::mouseHoverIndexChanged);
    QTest::mouseMove(f.viewport(), f.itemRect(1).center());
    QTest::mouseMove(f.viewport(), f.itemRect(1).center() + QPoint(1, 0));
    QTest::mouseMove(f.viewport(), QPoint(500, 10));
    // Two moves inside row 1 give two signals: hovering is reported for each move, not only when
    // the row changes. The third move is over empty space and carries an invalid index.
    ASSERT_EQ(hovered.count(), 3);
    EXPECT_EQ(hovered.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(hovered.at(1).at(0).toModelIndex().row(), 1);
    EXPECT_FALSE(hovered.at(2).at(0).toModelIndex().isValid());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.strip, &leave);
    EXPECT_FALSE(hovered.last().at(0).toModelIndex().isValid());

    // The hint depends on the scroll bar's height, so the height is fixed at 17 first: 90 for the
    // item, 17 for the bar and 2 more make 109.
    f.strip.horizontalScrollBar()->resize(f.strip.horizontalScrollBar()->width(), 17);
    EXPECT_EQ(f.strip.sizeHint(), QSize(90, 109));
    // A zero minimum lets a surrounding layout shrink the strip freely, and it holds without a
    // model as well.
    EXPECT_EQ(f.strip.minimumSizeHint(), QSize(0, 0));
    EXPECT_EQ(ThumbListView().minimumSizeHint(), QSize(0, 0));
}

// The image is centred in its 90-pixel item. For 60x80 at item origin (200, 10), x is 200 + (90 -
// 60) / 2 = 215 and y is 10 + (90 - 80) / 2 = 15; the expected rectangle ends at 274 and 94
// because QRect corners are inclusive.
TEST(AbstractDelegateTest, VeilAndImagePlacement) {
    AbstractDelegate delegate;
    EXPECT_EQ(delegate.sizeHint(), QSize(90, 90));
    struct Case {
        QSize image;
        QRect area;
    };
    const QRect item(200, 10, 90, 90);
    const Case cases[] = {{QSize(60, 80), QRect(QPoint(215, 15), QPoint(274, 94))},
                          {QSize(80, 60), QRect(QPoint(205, 25), QPoint(284, 84))}};
    for (const Case& c : cases) {
        EXPECT_EQ(AbstractDelegate::imageArea(item, c.image), c.area);
        RecordingPaintDevice device(QSize(400, 200));
        QPainter painter(&device);
        // The overlay is requested with both flag values on one painter, yet five primitives are
        // expected in total: a half-transparent white veil and four lines. One of the two values
        // therefore draws nothing.
        delegate.drawOverlay(&painter, item, QRect(QPoint(), c.image), true);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        delegate.drawOverlay(&painter, item, QRect(QPoint(), c.image), false);
        painter.end();
        const auto& drawn = device.primitives();
        ASSERT_EQ(drawn.size(), 5);
        EXPECT_EQ(drawn[0].kind, Kind::Rect);
        EXPECT_EQ(drawn[0].rect.toRect(), c.area);
        EXPECT_EQ(drawn[0].brush.color(), QColor(255, 255, 255, 128));
        const QRect& a = c.area;
        // The cross is drawn twice: first in black, one pixel lower, then in white. The order
        // matters, as the white lines must end up on top of their shadow.
        const QLineF expected[] = {
            {QPointF(a.left(), a.top() + 1), QPointF(a.right(), a.bottom() + 1)},
            {QPointF(a.right(), a.top() + 1), QPointF(a.left(), a.bottom() + 1)},
            {QPointF(a.topLeft()), QPointF(a.bottomRight())},
            {QPointF(a.topRight()), QPointF(a.bottomLeft())},
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn[i + 1].kind, Kind::Line);
            EXPECT_EQ(drawn[i + 1].line, expected[i]);
            EXPECT_EQ(drawn[i + 1].pen.color(), i < 2 ? QColor(Qt::black) : QColor(Qt::white));
        }
    }
    // Turning text on leaves the width alone and raises the height from 90 to 95 plus the rounded
    // line height of the application font, so the expected value is computed from that font, not
    // hard-coded.
    delegate.setTextEnabled(true);
    EXPECT_EQ(delegate.sizeHint().width(), 90);
    EXPECT_EQ(delegate.sizeHint().height(),
              95 + static_cast<int>(std::lround(QFontMetricsF(QApplication::font()).height())));
}

// Paints row 1 through the delegate with a hand-made option, so hover and focus are set by state
// flags, not by a real pointer. The 60x80 thumbnail is centred in the item that starts at x = 90,
// hence x = 105 and y = 5.
TEST(ThumbDelegateTest, ThumbnailHoverButtonsAndFocusFrame) {
    useIconTheme();
    StripFixture<ThumbListView> f("AB");
    f.files->item(1)->setThumbnail(ImageUtils::imageToBlob(filled(QSize(60, 80))));
    QStyleOptionViewItem option;
    option.initFrom(f.viewport());
    option.rect = QRect(90, 0, 90, 90);
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus;
    RecordingPaintDevice device(QSize(300, 100));
    QPainter painter(&device);
    f.strip.thumbDelegate()->paint(&painter, option, f.model.index(1, 0));
    painter.end();

    const auto pixmaps = device.ofKind(Kind::Pixmap);
    // One thumbnail and three button icons. It asserts because the entries are indexed below, the
    // thumbnail first.
    ASSERT_EQ(pixmaps.size(), 4);
    EXPECT_EQ(pixmaps[0].rect.toRect(), QRect(105, 5, 60, 80));
    // Buttons: toggle, duplicate, delete, each an outlined box with its icon inside.
    const int x = 90, ts = 80, bottom = 89;
    const QRect boxes[] = {QRect(QPoint(x + 5, 5), QPoint(x + 26, 26)),
                           QRect(QPoint(x + ts - 18, 5), QPoint(x + ts + 3, 26)),
                           QRect(QPoint(x + ts - 18, bottom - 27), QPoint(x + ts + 3, bottom - 6))};
    QList<QRect> grayBoxes;
    QList<QRect> frames;
    // The pen colour separates the two kinds of outline: gray for button boxes, #555753 for the
    // focus frame. Rectangles with other pens are ignored.
    for (const RecordedPrimitive& r : device.ofKind(Kind::Rect)) {
        if (r.pen.color() == QColor(Qt::gray))
            grayBoxes.append(r.rect.toRect());
        if (r.pen.color() == QColor("#555753"))
            frames.append(r.rect.toRect());
    }
    // Comparing whole lists also fixes the painting order, which the icon checks below rely on to
    // pair icon i + 1 with box i.
    EXPECT_EQ(grayBoxes, QList<QRect>(std::begin(boxes), std::end(boxes)));
    for (int i = 0; i < 3; ++i) {
        // A box is 22 pixels wide (x + 5 to x + 26 inclusive), so an 18-pixel icon set in by 2
        // leaves the same margin on every side.
        EXPECT_EQ(pixmaps[i + 1].rect.topLeft().toPoint(), boxes[i].topLeft() + QPoint(2, 2));
        EXPECT_EQ(pixmaps[i + 1].pixmapSize, QSize(18, 18));
    }
    // The item covers 90 to 179, and the focus frame sits one pixel inside it on each side, from
    // 91 to 178.
    EXPECT_EQ(frames, QList<QRect>{QRect(QPoint(91, 1), QPoint(178, 88))});

    // Without the mouse over it, an item shows no buttons.
    option.state = QStyle::State_Enabled;
    RecordingPaintDevice plain(QSize(300, 100));
    QPainter plainPainter(&plain);
    f.strip.thumbDelegate()->paint(&plainPainter, option, f.model.index(1, 0));
    plainPainter.end();
    EXPECT_EQ(plain.ofKind(Kind::Pixmap).size(), 1);
}

TEST(ThumbDelegateTest, HoverButtonsToggleDuplicateAndDelete) {
    useIconTheme();
    StripFixture<ThumbListView> f("ABCDE", 800);
    // Button rectangles are worked out anew for every click, because duplicating and deleting
    // shift the rows.
    const auto buttons = [&](int row) { return f.strip.thumbDelegate()->buttons(f.itemRect(row), 80); };

    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, buttons(1).toggle.center());
    EXPECT_EQ(f.letters(), "AbCDE");
    // A click on a button must be consumed by it and not select the row as an ordinary click
    // would.
    EXPECT_FALSE(f.strip.selectionModel()->isSelected(f.model.index(1, 0)));
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, buttons(1).toggle.center());
    EXPECT_EQ(f.letters(), "ABCDE");

    // The copy goes in after its original, so row 2 keeps its id while row 3 gets a new one; the
    // thumbnail is carried over.
    const int originalId = f.files->item(2)->id();
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, buttons(2).duplicate.center());
    EXPECT_EQ(f.letters(), "ABCCDE");
    EXPECT_EQ(f.files->item(2)->id(), originalId);
    EXPECT_NE(f.files->item(3)->id(), originalId);
    EXPECT_EQ(f.files->item(3)->thumbnail(), f.files->item(2)->thumbnail());

    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        ModalHelper modal;
        // The answer is arranged before the click, since a modal box would hold up the click until
        // it is closed. "No" comes first, so the same list can then be used for "Yes".
        modal.pressButton(answer);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, buttons(0).remove.center());
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Warning");
        EXPECT_EQ(modal.seen(0).text, "Delete current item?");
        EXPECT_EQ(f.letters(), QString(answer) == "No" ? "ABCCDE" : "BCCDE");
    }
}

TEST(ThumbListViewTest, CurrentItemFollowsRowChangesAndIsMarked) {
    struct Case {
        int current;
        int first, last;
        int currentBefore; // the row made current before the removal
        int currentAfter;
    };
    // Removing rows 2 to 4 with row 3 current moves the pick to row 5, the next survivor, which
    // becomes row 2 once the gap closes. Removing 7 to 9 leaves nothing behind the run, so the
    // pick falls back to row 6. Removing everything gives -1, and a run that misses the current
    // row changes nothing.
    const Case cases[] = {{3, 2, 4, 5, 2}, {8, 7, 9, 6, 6}, {4, 0, 9, -1, -1}, {0, 5, 6, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        StripFixture<ThumbListView> f("ABCDEFGHIJ");
        f.strip.setCurrentIndex(f.model.index(c.current, 0));
        QSignalSpy changed(&f.strip, &ThumbListView::indexChanged);
        QList<int> rows;
        for (int row = c.first; row <= c.last; ++row)
            rows.append(row);
        f.model.removeRows(rows);
        // The spy keeps plain indexes, which do not follow the removal, so the first signal still
        // shows the row number valid before the rows went.
        if (c.currentBefore != c.current) {
            ASSERT_GE(changed.count(), 1);
            EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), c.currentBefore);
        }
        EXPECT_EQ(f.strip.currentIndex().row(), c.currentAfter);
    }

    StripFixture<ThumbListView> f("ABCDEFGHIJ");
    MarkedScrollBar* bar = f.strip.horizontalScrollBar();
    f.strip.setCurrentIndex(f.model.index(3, 0));
    // The range is set by hand so that the mark does not depend on layout: row 3 of 10 on a range
    // of 500 lies at 500 * 3 / 10 = 150.
    bar->setRange(0, 500);
    f.strip.updateScrollbarsHighlight();
    ASSERT_EQ(bar->highlights().size(), 1);
    EXPECT_EQ(bar->highlights().at(0).first, 150);
    EXPECT_EQ(bar->highlights().at(0).second, f.strip.palette().color(QPalette::Text));

    // An empty strip gets its first item as current once rows arrive.
    StripFixture<ThumbListView> empty("");
    EXPECT_FALSE(empty.strip.currentIndex().isValid());
    EXPECT_TRUE(empty.strip.getVisibleIndices().isEmpty());
    QSignalSpy changed(&empty.strip, &ThumbListView::indexChanged);
    // The view is appended to the shared list, not through the model, so this also checks that the
    // strip hears of changes made there.
    empty.files->append(view("A"));
    EXPECT_EQ(empty.strip.currentIndex().row(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(empty.strip.horizontalScrollBar()->highlights().size(), 1);
}

// Strips of thousands of views: the marks stay on the bar (the product of bar length and row
// exceeds int above about 4,900 views of 90 pixels).
TEST(ImageStripsTest, ScrollBarMarksOfLongSequencesStayOnTheBar) {
    // With 6000 views the maximum is 90 * 6000 - 600 = 539400, and multiplying by row 5999 gives
    // 3235860600, beyond the int limit of 2147483647. The count of 10 covers the ordinary case:
    // 300 * 9 / 10 = 270.
    for (const int count : {10, 6000, 30000}) {
        SCOPED_TRACE(count);
        auto files = std::make_shared<FilesData>();
        for (int i = 0; i < count; ++i)
            files->append(std::make_shared<FileData>());
        ImageListViewModel model;
        model.setImagesGeneratorFactory(std::make_unique<generationfixtures::InertFactory>());
        model.setModel(files, {});
        const int last = count - 1;
        const int maximum = 90 * count - 600;
        // The product is formed in 64 bits and narrowed only after the division, when the result
        // is again below the maximum.
        const int expected = static_cast<int>(static_cast<qint64>(maximum) * last / count);

        ThumbListView thumbs;
        thumbs.setModel(&model);
        thumbs.setCurrentIndex(model.index(last, 0));
        thumbs.horizontalScrollBar()->setRange(0, maximum);
        thumbs.updateScrollbarsHighlight();
        ASSERT_EQ(thumbs.horizontalScrollBar()->highlights().size(), 1);
        EXPECT_EQ(thumbs.horizontalScrollBar()->highlights().at(0).first, expected);

        AnaglyphListView anaglyph;
        anaglyph.setModel(&model);
        anaglyph.horizontalScrollBar()->setRange(0, maximum);
        // The picks are placed on different rows so that the two marks can be told apart; the left
        // one is expected first in the list.
        anaglyph.setLeftIndex(model.index(last / 2, 0));
        anaglyph.setRightIndex(model.index(last, 0));
        const auto marks = anaglyph.horizontalScrollBar()->highlights();
        ASSERT_EQ(marks.size(), 2);
        EXPECT_EQ(marks.at(0).first, static_cast<int>(static_cast<qint64>(maximum) * (last / 2) / count));
        EXPECT_EQ(marks.at(1).first, expected);
    }
}

// Binding the strip to its model again, as every New and Open does, leaves one connection.
TEST(AbstractImageListViewTest, RebindingTheModelConnectsOnce) {
    // Overriding the refresh hook turns it into a counter of how often the strip reacts to the
    // model.
    struct CountingStrip final : AbstractImageListView {
        int refreshes = 0;
        void updateScrollbarsHighlight() override { ++refreshes; }
    };
    auto files = views("ABCD");
    ImageListViewModel model;
    model.setModel(files, {});
    ImageListViewModel other;
    other.setModel(views("XY"), {});
    CountingStrip strip;
    for (int i = 0; i < 3; ++i)
        strip.setModel(&model);
    // Binding may itself refresh the strip, so the counter is reset before measuring. If three
    // bindings left three connections, one reverse would count as 3.
    strip.refreshes = 0;
    model.reverse();
    EXPECT_EQ(strip.refreshes, 1);
    model.removeRows(QList<int>{0});
    EXPECT_EQ(strip.refreshes, 2);

    // Leaving a model, returning and leaving again must drop the old connection each time, or the
    // reverse of the abandoned model would still be counted.
    strip.setModel(&other);
    strip.setModel(&model);
    strip.setModel(&other);
    strip.refreshes = 0;
    model.reverse();
    EXPECT_EQ(strip.refreshes, 0) << "the model left behind is no longer heard";
    other.reverse();
    EXPECT_EQ(strip.refreshes, 1);
}

// A 300-pixel strip has room for about three items of 90 pixels, so the twelve rows cannot all be
// reported. The check compares with item rectangles, which also admits partly visible rows.
TEST(ThumbListViewTest, VisibleIndicesAreTheRowsInTheViewport) {
    StripFixture<ThumbListView> f("ABCDEFGHIJKL", 300);
    const QList<int> visible = f.strip.getVisibleIndices();
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.first(), 0);
    EXPECT_LT(visible.size(), 12);
    for (int row : visible)
        EXPECT_TRUE(f.itemRect(row).intersects(f.viewport()->rect()));
}

TEST(AnaglyphListViewTest, PressesPickTheEyeOfTheHalfPressed) {
    StripFixture<AnaglyphListView> f("ABCDE");
    // The click positions below are fixed numbers, so the test stops here if the layout differs.
    ASSERT_EQ(f.itemRect(0), QRect(0, 0, 90, 90));
    QSignalSpy left(&f.strip, &AnaglyphListView::leftIndexChanged);
    QSignalSpy right(&f.strip, &AnaglyphListView::rightIndexChanged);
    struct Case {
        QPoint position;
        int leftRow, rightRow;
        int leftSignals, rightSignals;
    };
    // The signal counts run on from case to case, since both spies live through the whole table. A
    // press on a half that is already that eye's pick must leave the counts alone.
    const Case cases[] = {
        {QPoint(45, 40), 0, 0, 0, 0},     // already both picks: nothing changes
        {QPoint(90 + 46, 40), 0, 1, 0, 1}, // right half of row 1
        {QPoint(90 + 45, 40), 1, 1, 1, 1}, // left half of row 1 (the middle counts as left)
        {QPoint(90 + 50, 40), 1, 1, 1, 1}, // right half of the right pick: nothing
        {QPoint(590, 40), 1, 1, 1, 1},     // empty space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.x());
        QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, c.position);
        EXPECT_EQ(f.strip.leftIndex().row(), c.leftRow);
        EXPECT_EQ(f.strip.rightIndex().row(), c.rightRow);
        EXPECT_EQ(left.count(), c.leftSignals);
        EXPECT_EQ(right.count(), c.rightSignals);
    }
    // The boundary is half the item's width, 45, and belongs to the left side; 46 is the first
    // right pixel. QRect::center() would put the middle at 44 for this rectangle, so it is not
    // interchangeable with the rule.
    EXPECT_EQ(AnaglyphListView::sideOf(QPoint(44, 0), QRect(0, 0, 90, 90)), AnaglyphListView::LeftSide);
    EXPECT_EQ(AnaglyphListView::sideOf(QPoint(45, 0), QRect(0, 0, 90, 90)), AnaglyphListView::LeftSide);
    EXPECT_EQ(AnaglyphListView::sideOf(QPoint(46, 0), QRect(0, 0, 90, 90)), AnaglyphListView::RightSide);

    // The arrow keys move the pick of the eye clicked last.
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2 * 90 + 80, 40));
    ASSERT_EQ(f.strip.rightIndex().row(), 2);
    QTest::keyClick(&f.strip, Qt::Key_Right);
    EXPECT_EQ(f.strip.rightIndex().row(), 3);
    EXPECT_EQ(f.strip.leftIndex().row(), 1);
    EXPECT_EQ(right.last().at(0).toModelIndex().row(), 3);
}

TEST(AnaglyphListViewTest, PicksMoveToASurvivingNeighbourAndAreMarked) {
    {
        ImageListViewModel model;
        AnaglyphListView strip;
        auto files = views("ABCDE");
        model.setModel(files, {});
        // The spies are attached before the model is bound because binding itself makes row 0 the
        // pick for both eyes and announces it.
        QSignalSpy left(&strip, &AnaglyphListView::leftIndexChanged);
        QSignalSpy right(&strip, &AnaglyphListView::rightIndexChanged);
        strip.setModel(&model);
        ASSERT_EQ(left.count(), 1);
        ASSERT_EQ(right.count(), 1);
        EXPECT_EQ(left.at(0).at(0).toModelIndex().row(), 0);
        EXPECT_EQ(right.at(0).at(0).toModelIndex().row(), 0);

        strip.setLeftIndex(model.index(4, 0));
        // Rows 3 and 4 are the end of the list, so the left pick has no survivor after it and
        // falls back to row 2.
        model.removeRows({3, 4});
        EXPECT_EQ(strip.leftIndex().row(), 2);
        EXPECT_EQ(left.last().at(0).toModelIndex().row(), 2);
        files->append(view("D"));
        files->append(view("E"));
        strip.setRightIndex(model.index(2, 0));
        model.removeRows({1, 2});
        // Removing rows 1 and 2 sends the right pick to row 3, the next survivor. The signal
        // carries that old row number, while the index reads 1 afterwards because two rows before
        // it are gone.
        EXPECT_EQ(right.last().at(0).toModelIndex().row(), 3);
        EXPECT_EQ(strip.rightIndex().row(), 1);
        EXPECT_EQ(lettersOf(*files), "ADE");

        // Clearing announces invalid picks for both eyes, and the first view to arrive afterwards
        // becomes the pick of both again.
        model.clear();
        EXPECT_FALSE(strip.leftIndex().isValid());
        EXPECT_FALSE(strip.rightIndex().isValid());
        EXPECT_FALSE(left.last().at(0).toModelIndex().isValid());
        EXPECT_FALSE(right.last().at(0).toModelIndex().isValid());
        files->append(view("N"));
        EXPECT_EQ(strip.leftIndex().row(), 0);
        EXPECT_EQ(strip.rightIndex().row(), 0);
    }
    StripFixture<AnaglyphListView> f("ABCDEFGHIJ");
    MarkedScrollBar* bar = f.strip.horizontalScrollBar();
    // On a range of 900 with ten rows, the left pick in row 0 is marked at 0 and the right pick in
    // row 5 at 900 * 5 / 10 = 450, each in its eye's colour.
    bar->setRange(0, 900);
    f.strip.setRightIndex(f.model.index(5, 0));
    const auto marks = bar->highlights();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.at(0), std::make_pair(0, AnaglyphListView::LEFT_PICK_COLOR));
    EXPECT_EQ(marks.at(1), std::make_pair(450, AnaglyphListView::RIGHT_PICK_COLOR));
}

TEST(AnaglyphListViewTest, DelegateColoursPickedAndHoveredHalves) {
    StripFixture<AnaglyphListView> f("ABC");
    f.strip.setRightIndex(f.model.index(1, 0));
    // Offset 20 lies in the left half of row 1, so that half shows the hover colour while the
    // right half keeps its pick colour.
    QTest::mouseMove(f.viewport(), QPoint(90 + 20, 40));
    // Paints one row into a fresh device and collects its filled rectangles. The option sets no
    // mouse-over state, so the hover colour has to come from what the strip tracked itself.
    const auto fills = [&](int row) {
        QStyleOptionViewItem option;
        option.rect = f.itemRect(row);
        RecordingPaintDevice device(QSize(300, 100));
        QPainter painter(&device);
        f.strip.itemDelegate()->paint(&painter, option, f.model.index(row, 0));
        painter.end();
        QList<std::pair<QRect, QColor>> result;
        for (const RecordedPrimitive& r : device.ofKind(Kind::Rect))
            result.append({r.rect.toRect(), r.brush.color()});
        return result;
    };
    using Fill = std::pair<QRect, QColor>;
    EXPECT_EQ(fills(0), (QList<Fill>{{QRect(0, 0, 45, 90), AnaglyphListView::LEFT_PICK_COLOR}}));
    EXPECT_EQ(fills(1), (QList<Fill>{{QRect(90, 0, 45, 90), AnaglyphListView::LEFT_HOVER_COLOR},
                                     {QRect(135, 0, 45, 90), AnaglyphListView::RIGHT_PICK_COLOR}}));
    EXPECT_TRUE(fills(2).isEmpty());
}

TEST(CompositeImageListViewWidgetTest, MenusModesAndSharedScrolling) {
    ImageListViewModel model;
    auto files = views("ABCDEFGHIJKLMNOPQRST");
    model.setModel(files, {});
    auto* thumbs = new ThumbListView;
    auto* anaglyph = new AnaglyphListView;
    thumbs->setModel(&model);
    anaglyph->setModel(&model);
    // The actions are declared before the widget and so outlive it, which keeps the menus from
    // pointing to destroyed actions.
    QAction load("Load");
    QAction quilt("Quilt");
    QAction first("First");
    // The actions of the first list open both menus; the one in the second list appears in
    // neither.
    CompositeImageListViewWidget widget(thumbs, anaglyph, {&load, &quilt}, {&first});
    widget.resize(600, 160);
    widget.show();
    QCoreApplication::processEvents();

    // Flattens a menu into text with "|" for a separator, so order and grouping are compared in
    // one step.
    const auto describe = [](QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions())
            items.append(action->isSeparator() ? "|" : action->text());
        return items;
    };
    EXPECT_EQ(describe(widget.thumbnailMenu()),
              (QStringList{"Load", "Quilt", "|", "Reverse sequence", "|", "Enable selected images",
                           "Enable all images", "|", "Disable selected images", "Disable all images",
                           "Disable odd images", "Disable even images", "|", "Delete selected images",
                           "Delete all images"}));
    EXPECT_EQ(describe(widget.anaglyphMenu()), (QStringList{"Load", "Quilt", "|", "Reverse sequence"}));
    // The menu holds the strip's own action object, not a copy, so its enabled state and effect
    // are the same wherever it is shown.
    EXPECT_EQ(widget.anaglyphMenu()->actions().last(), anaglyph->reverseAction());
    EXPECT_EQ(widget.thumbnailMenuButton()->toolTip(), "Other...");
    EXPECT_EQ(widget.thumbnailMenuButton()->popupMode(), QToolButton::InstantPopup);

    QSignalSpy changed(&widget, &CompositeImageListViewWidget::previewModeChanged);
    EXPECT_EQ(widget.currentPanel(), widget.thumbnailPanel());
    // The widget starts in this mode, so setting it again is silent; the same holds for the second
    // SECOND below, which leaves a single signal.
    widget.setPreviewMode(FIRST);
    EXPECT_EQ(changed.count(), 0);
    widget.setPreviewMode(SECOND);
    widget.setPreviewMode(SECOND);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget.currentPanel(), widget.anaglyphPanel());

    // Twenty items take 1800 pixels against a 600-pixel widget, so a value of 300 is within reach;
    // a shorter range would clamp it and spoil the comparison.
    ASSERT_GE(thumbs->horizontalScrollBar()->maximum(), 300);
    thumbs->horizontalScrollBar()->setValue(300);
    EXPECT_EQ(anaglyph->horizontalScrollBar()->value(), 300);
    // Scrolling is coupled in both directions, and it works although just one of the two panels is
    // current.
    anaglyph->horizontalScrollBar()->setValue(120);
    EXPECT_EQ(thumbs->horizontalScrollBar()->value(), 120);

    // Trim from the anaglyph panel edits the one shared sequence.
    const QList<QAction*> rightBar =
        widget.anaglyphPanel()->region(BorderLayoutWidget::Right)->findChild<QToolBar*>()->actions();
    ASSERT_EQ(rightBar.size(), 3);
    // The second button trims: with all views enabled, only the first and the last become
    // disabled.
    rightBar.at(1)->trigger();
    EXPECT_EQ(lettersOf(*files), "aBCDEFGHIJKLMNOPQRSt");
}

TEST(BorderLayoutWidgetTest, WidgetsInOneRegionStackDownwards) {
    BorderLayoutWidget border;
    auto* upper = new QWidget;
    auto* lower = new QWidget;
    auto* stray = new QWidget(&border);
    border.addWidget(upper, BorderLayoutWidget::Left);
    border.addWidget(lower, BorderLayoutWidget::Left);
    // The value 7 is treated as no region at all: the call leaves the widget with the parent it
    // already had.
    border.addWidget(stray, static_cast<BorderLayoutWidget::Position>(7));
    border.resize(300, 300);
    border.show();
    // Lets the layout run, since the two tops compared below are set by it.
    QCoreApplication::processEvents();
    EXPECT_EQ(upper->parentWidget(), border.region(BorderLayoutWidget::Left));
    EXPECT_LT(upper->geometry().top(), lower->geometry().top());
    EXPECT_EQ(stray->parentWidget(), &border);
}
