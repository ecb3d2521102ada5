#include "common/gui/simpledialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

int sixtyX(const QWidget& widget) {
    return QFontMetrics(widget.font()).horizontalAdvance(QString(60, QLatin1Char('X')));
}

} // namespace

TEST(SimpleDialogTest, ANarrowContentGivesSixtyXAndAFixedSize) {
    auto* dialog = new SimpleDialog(new QLabel("Working"), nullptr);
    EXPECT_EQ(dialog->width(), sixtyX(*dialog));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->windowFlags(),
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    delete dialog;
}

TEST(SimpleDialogTest, AWideContentGivesItsOwnSize) {
    // Twice 60 "X" is also wider than two thirds of the offscreen screen, where Qt's own sizing stops.
    auto* content = new QLabel("Wide");
    QFont font;
    const int wide = 2 * QFontMetrics(font).horizontalAdvance(QString(60, QLatin1Char('X')));
    content->setFixedSize(wide, 123);
    auto* dialog = new SimpleDialog(content, nullptr);
    EXPECT_EQ(dialog->size(), QSize(wide, 123));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(content->parent(), dialog);
    delete dialog;
}

TEST(SimpleDialogTest, EveryWayOfClosingEmitsCancelOnceAndDeletesTheDialogWithItsContent) {
    const struct {
        const char* way;
        std::function<void(SimpleDialog*)> close;
    } ways[] = {
        {"title bar close button", [](SimpleDialog* d) { d->close(); }},
        {"Escape", [](SimpleDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"reject", [](SimpleDialog* d) { d->reject(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        QPointer<QWidget> content = new QLabel("Working");
        QPointer<SimpleDialog> dialog = new SimpleDialog(content, nullptr);
        QSignalSpy spy(dialog.data(), &SimpleDialog::cancelRequested);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        w.close(dialog);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
        EXPECT_TRUE(content.isNull());
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST(SimpleDialogTest, AnOwnerClosingItAfterTheJobStillHearsCancelAndMayCloseTwice) {
    // The owner keeps a guarded pointer: a second close after the first must touch nothing freed.
    QPointer<SimpleDialog> dialog = new SimpleDialog(new QLabel("Interlacing"), nullptr);
    int cancels = 0;
    QObject::connect(dialog, &SimpleDialog::cancelRequested, [&cancels] { ++cancels; });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    if (dialog)
        dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    EXPECT_EQ(cancels, 1);
}
