#include "tessaloom/gui/dialogs/colorbox.h"

#include "support/modalhelper.h"

#include <QColorDialog>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// 8-bit colours: the palette may hold finer values than the picture.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }

} // namespace

TEST(ColorBoxTest, FillsTheWholeBoxOrOnlyARingOfTheFrameSize) {
    ColorBox box;
    box.resize(40, 30);
    box.setColor(QColor(200, 30, 40));
    const QRgb outline = box.palette().color(QPalette::Dark).rgb();
    const QRgb red = QColor(200, 30, 40).rgb();

    const QImage full = box.grab().toImage();
    EXPECT_EQ(at(full, 0, 0), outline);
    EXPECT_EQ(at(full, 39, 29), outline);
    EXPECT_EQ(at(full, 20, 15), red);

    box.setFrameSize(4);
    const QImage ring = box.grab().toImage();
    EXPECT_EQ(at(ring, 0, 15), outline);
    EXPECT_EQ(at(ring, 2, 15), red) << "inside the ring";
    EXPECT_EQ(at(ring, 4, 15), outline) << "inner edge of the ring";
    EXPECT_NE(at(ring, 20, 15), red) << "the middle stays unpainted";
    EXPECT_NE(at(ring, 20, 15), outline);
}

TEST(ColorBoxTest, SetColorAlwaysEmits) {
    ColorBox box;
    QSignalSpy spy(&box, &ColorBox::colorSelected);
    box.setColor(Qt::blue);
    box.setColor(Qt::blue);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(box.getColor(), QColor(Qt::blue));
}

TEST(ColorBoxTest, AClickOpensTheColourDialogAndOnlyAChosenColourIsTaken) {
    ColorBox box;
    box.resize(20, 20);
    box.setColor(Qt::green);
    QSignalSpy spy(&box, &ColorBox::colorSelected);

    ModalHelper modal;
    modal.cancel().answer([](QWidget* window) {
        auto* dialog = qobject_cast<QColorDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::green));
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0) << "cancelled";
    EXPECT_EQ(box.getColor(), QColor(Qt::green));

    QTest::mouseClick(&box, Qt::RightButton);
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).title, "Colors");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(box.getColor(), QColor(10, 20, 30));
}
