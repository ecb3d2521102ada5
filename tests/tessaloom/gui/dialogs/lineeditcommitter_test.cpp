#include "tessaloom/gui/dialogs/lineeditcommitter.h"

#include "tessaloom/gui/dialogs/doublevalidator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void loseFocus(QLineEdit& field, Qt::FocusReason reason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(&field, &out);
}

} // namespace

// A field that tops at 100 shows a typed 300 as intermediate: Qt's editingFinished stays silent.
TEST(LineEditCommitterTest, CommitsIntermediateTextOnReturnAndFocusOut) {
    QLineEdit field;
    field.setValidator(new DoubleValidator(0, 100, 2, &field));
    QSignalSpy commits(new LineEditCommitter(&field), &LineEditCommitter::committed);
    QSignalSpy finished(&field, &QLineEdit::editingFinished);

    QTest::keyClicks(&field, "300");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(commits.count(), 1);
    EXPECT_EQ(finished.count(), 0);

    QTest::keyClick(&field, Qt::Key_Backspace);
    loseFocus(field, Qt::TabFocusReason);
    EXPECT_EQ(commits.count(), 2);
    EXPECT_EQ(field.text(), "30");

    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_EQ(commits.count(), 3) << "Enter commits even without an edit, like Return in Qt";
}

TEST(LineEditCommitterTest, FocusOutWithoutAnEditOrToAPopupCommitsNothing) {
    QLineEdit field;
    QSignalSpy commits(new LineEditCommitter(&field), &LineEditCommitter::committed);
    field.setText("12");
    loseFocus(field, Qt::TabFocusReason);
    EXPECT_EQ(commits.count(), 0) << "text set by the program is no edit";

    QTest::keyClicks(&field, "3");
    loseFocus(field, Qt::PopupFocusReason);
    EXPECT_EQ(commits.count(), 0);
    loseFocus(field, Qt::MouseFocusReason);
    EXPECT_EQ(commits.count(), 1);
    loseFocus(field, Qt::MouseFocusReason);
    EXPECT_EQ(commits.count(), 1) << "already committed";
}

// A field destroyed while it has the focus and an edit (its dialog closing) loses the
// focus when it is no line edit any more: nothing is committed, nothing read from it.
TEST(LineEditCommitterTest, AFieldDestroyedWithTheFocusCommitsNothing) {
    auto* window = new QWidget;
    auto* field = new QLineEdit(window);
    int commits = 0;
    QObject::connect(new LineEditCommitter(field), &LineEditCommitter::committed, [&commits] { ++commits; });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field->setFocus();
    QTest::keyClicks(field, "12");
    ASSERT_TRUE(field->hasFocus());
    delete field;
    EXPECT_EQ(commits, 0);
    delete window;
}
