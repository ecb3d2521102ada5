/*
 * Draws the image views together in one window, once in the light and once in the dark theme, and
 * saves a screenshot of each. Painted scenes with a parallax between the views stand in for
 * photographs and feed the page, anaglyph and split previews as well as two list strips that share
 * one model. The window is saved only after the anaglyph has been announced and the pointer and
 * the selection have been placed. Where WindowShot is not enabled the test is skipped.
 */
#include "viewfixtures.h"
#include "support/windowshot.h"

#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/compositeimagelistviewwidget.h"
#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/splitimagepreviewwidget.h"
#include "tessaloom/gui/views/thumblistview.h"

#include "common/gui/themeutils.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace viewfixtures;

namespace {

// A photograph-like view: sky, ground and three discs shifted by the parallax of view number i.
QImage scene(const QSize& size, int i) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(0.6, QColor(200, 220, 240));
    // The stops at 0.6 and 0.61 lie so close together that the sky meets the ground in a sharp
    // horizon instead of a long blend.
    sky.setColorAt(0.61, QColor(110, 140, 70));
    sky.setColorAt(1, QColor(60, 90, 40));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(220, 60, 50), QColor(240, 200, 40), QColor(60, 90, 200)};
    for (int d = 0; d < 3; ++d) {
        // The outer discs move in opposite directions and the middle one stays still. At a width
        // of 800, view 0 shifts the left disc by (-1) * (-3.5) * 800 / 60, about 47 pixels to the
        // right, and view 7 shifts it as far to the left. The 3.5 centres the movement on a set of
        // eight views.
        const double shift = (d - 1) * (i - 3.5) * size.width() / 60.0;
        const QPointF centre(size.width() * (0.25 + 0.25 * d) + shift, size.height() * (0.55 + 0.08 * d));
        painter.setBrush(colours[d]);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre, size.width() * 0.09, size.width() * 0.09);
    }
    return image;
}

std::shared_ptr<FilesData> sceneViews(int count) {
    auto files = std::make_shared<FilesData>();
    for (int i = 0; i < count; ++i) {
        files->append(std::make_shared<FileData>());
        const auto& file = files->item(i);
        // Pads the number to four digits, counting from one: i = 0 gives IMG_0001.jpg.
        file->setFileName(QString("IMG_%1.jpg").arg(i + 1, 4, 10, QChar('0')));
        // Both sizes are 4:3 and the scene scales with them, so the thumbnail and the large image
        // show the same picture.
        file->setThumbnail(ImageUtils::imageToBlob(scene(QSize(80, 60), i)));
        file->setImage(ImageUtils::imageToBlob(scene(QSize(800, 600), i)));
        file->setThumbnailGenerated(true);
    }
    return files;
}

// The label has no parent yet; adding it to the window's grid gives it one, and the window then
// deletes it.
QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TEST(ViewsGalleryScreenshot, BothLooks) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();

    for (const auto& [theme, name] :
         {std::pair{Light, "views-gallery-light"}, std::pair{Dark, "views-gallery-dark"}}) {
        ThemeUtils::setTheme(theme);
        auto files = sceneViews(8);
        // Gives the strips one disabled view to draw, the seventh.
        files->item(6)->setEnabled(false);
        auto page = print("8", "10", "0.5", "0.75");
        page->setRows(2);
        page->setCols(3);
        // Neither an empty width nor the text abc is a number; this print stands behind the pane
        // captioned as preview requirements.
        auto broken = print("", "abc", "0", "0");
        // The filters and the model are declared before the window, so they are destroyed after
        // the widgets that were handed their addresses.
        DefaultImageFilter filter;
        filter.setModel(page);
        DefaultImageFilter brokenFilter;
        brokenFilter.setModel(broken);
        ImageListViewModel model;
        model.setModel(files, {});

        QWidget window;
        window.setWindowTitle("Image views");
        auto* grid = new QGridLayout(&window);

        auto* pagePreview = new ImagePreviewWidget;
        pagePreview->setFilter(&filter);
        pagePreview->setImage(ImageUtils::blobToImage(files->item(2)->image()));
        auto* anaglyph = new AnaglyphImagePreviewWidget;
        anaglyph->setFilter(&filter);
        // The spy must exist before the blobs are set, or an early announcement would be missed.
        QSignalSpy shown(anaglyph, &AnaglyphImagePreviewWidget::anaglyphShown);
        // The indexes count from zero: 2 and 5 are views 3 and 6 of the caption, the same pair
        // that the strips mark as left and right.
        anaglyph->setLeftImageBlob(files->item(2)->image());
        anaglyph->setRightImageBlob(files->item(5)->image());

        auto* splitFirst = new ImagePreviewWidget;
        auto* splitSecond = new ImagePreviewWidget;
        // Wide pictures fill the split's width, so both sides of the divider show picture.
        const QSize wide(1400, 400);
        splitFirst->setImage(scene(wide, 0));
        // Views 0 and 7 are the outermost ones and so have the largest parallax, which makes the
        // colour fringes easy to see beside the plain picture.
        splitSecond->setImage(ImageUtils::grayAnaglyph(scene(wide, 0), scene(wide, 7)));
        auto* split = new SplitImagePreviewWidget(splitFirst, splitSecond);
        split->setSplitValue(0.3);

        auto* requirements = new ImagePreviewWidget;
        requirements->setFilter(&brokenFilter);
        requirements->setImage(scene(QSize(800, 600), 1));

        QAction load(QIcon::fromTheme("add-images"), "Load images");
        auto* thumbs = new ThumbListView;
        auto* picks = new AnaglyphListView;
        thumbs->setModel(&model);
        picks->setModel(&model);
        picks->setLeftIndex(model.index(2, 0));
        picks->setRightIndex(model.index(5, 0));
        auto* strip = new CompositeImageListViewWidget(thumbs, picks, {&load}, {&load});
        // A widget can sit in only one parent, so the second strip needs its own pair of lists;
        // both pairs read the same model.
        auto* thumbs2 = new ThumbListView;
        auto* picks2 = new AnaglyphListView;
        thumbs2->setModel(&model);
        picks2->setModel(&model);
        picks2->setLeftIndex(model.index(2, 0));
        picks2->setRightIndex(model.index(5, 0));
        auto* anaglyphStrip = new CompositeImageListViewWidget(thumbs2, picks2, {&load}, {&load});
        // Only this strip is switched to SECOND, so one picture shows the composite widget in both
        // states.
        anaglyphStrip->setPreviewMode(SECOND);

        grid->addWidget(caption("Page, 2 x 3 copies, margins"), 0, 0);
        grid->addWidget(caption("Its anaglyph (views 3 and 6)"), 0, 1);
        grid->addWidget(pagePreview, 1, 0);
        grid->addWidget(anaglyph, 1, 1);
        grid->addWidget(caption("Split at 0.3"), 2, 0);
        grid->addWidget(caption("Preview requirements"), 2, 1);
        grid->addWidget(split, 3, 0);
        grid->addWidget(requirements, 3, 1);
        grid->addWidget(strip, 4, 0, 1, 2);
        grid->addWidget(anaglyphStrip, 5, 0, 1, 2);
        // The two preview rows share the spare height 3 to 2, while the captions and strips have
        // no stretch of their own.
        grid->setRowStretch(1, 3);
        grid->setRowStretch(3, 2);
        window.resize(1000, 740);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // wait() reports only a signal that arrives during the call; the second condition accepts
        // one that came while the window was being exposed.
        ASSERT_TRUE(shown.wait(30000) || !shown.isEmpty());
        QTest::qWait(100);
        // Parks the pointer in a corner first, so that the move onto the fourth thumbnail is a
        // real movement over the list.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::qWait(50);
        QTest::mouseMove(thumbs->viewport(), thumbs->visualRect(model.index(3, 0)).center());
        QTest::qWait(100);
        // The second thumbnail is selected while the pointer rests on the fourth, so both looks
        // appear in the same shot.
        thumbs->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
        EXPECT_FALSE(WindowShot::save(&window, name).isEmpty());
    }
}
