#include "common/gui/simpledialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(SimpleDialogTest, EscapeEmitsCancelOnceAndDeletesTheDialogWithItsContent) {
    QPointer<QWidget> content = new QLabel("Working");
    QPointer<SimpleDialog> dialog = new SimpleDialog(content, nullptr);
    QSignalSpy spy(dialog.data(), &SimpleDialog::cancelRequested);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    EXPECT_TRUE(content.isNull());
}
