/*
 * Exercises ModalHelper against real message boxes and file dialogs, first the paths where each
 * window gets its answer, then those that must fail. Steps are queued before the window opens,
 * because the call that opens it blocks until it is closed. The failing cases wrap the helper's
 * whole life in EXPECT_NONFATAL_FAILURE, so that a failure from its destructor is caught as well,
 * and they use short timeouts to finish quickly.
 */
#include "support/modalhelper.h"
#include "support/waituntil.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Blocks in the box's own event loop until something closes it, then returns the button that was
// chosen.
int ask(const QString& title) {
    return QMessageBox::question(nullptr, title, "Replace it?", QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No);
}

} // namespace

TEST(ModalHelperTest, AnswersSuccessiveWindowsAndTellsWhatTheyShowed) {
    ModalHelper modal;
    // One text carries the "&" and the other does not, so both spellings are covered.
    modal.pressButton("&No").pressButton("Yes");
    EXPECT_EQ(ask("First"), QMessageBox::No);
    EXPECT_EQ(ask("Second"), QMessageBox::Yes);
    EXPECT_TRUE(modal.allAnswered());
    ASSERT_EQ(modal.seen().size(), 2);
    EXPECT_EQ(modal.seen(0).title, "First");
    EXPECT_EQ(modal.seen(0).text, "Replace it?");
    EXPECT_EQ(modal.seen(0).buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(modal.seen(1).title, "Second");
    EXPECT_EQ(modal.seen(1).className, "QMessageBox");
}

TEST(ModalHelperTest, AFileDialogGetsATypedNameAndTellsItsFolderAndFilters) {
    QFileDialog dialog(nullptr, "Save", QDir::tempPath(), "PNG (*.png);;JPEG (*.jpg)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    ModalHelper modal;
    modal.typeFileName("print.png", "JPEG");
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{QDir(QDir::tempPath()).filePath("print.png")});
    EXPECT_EQ(dialog.selectedNameFilter(), "JPEG (*.jpg)");
    EXPECT_EQ(modal.seen(0).folder, QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(modal.seen(0).nameFilters, (QStringList{"PNG (*.png)", "JPEG (*.jpg)"}));
}

TEST(ModalHelperTest, AWindowNobodyAnswersIsClosedAfterTheTimeoutAndFails) {
    // The macro passes only when exactly one failure with this text is raised, so a second report
    // of the same window would fail the test too.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalHelper modal(200ms);
            EXPECT_EQ(ask("Forgotten"), 0); // closed as rejected
        },
        "left open");
}

// The empty action still uses up its step, so the destructor finds none left and the timeout gives
// the only failure.
TEST(ModalHelperTest, AStepThatLeavesItsWindowOpenFailsAndTheWindowIsClosed) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalHelper modal(200ms);
            modal.answer([](QWidget*) {});
            ask("Left open");
        },
        "left open");
}

// The window is closed as soon as the button is not found. The 5 s timeout is therefore not
// reached and adds no second failure.
TEST(ModalHelperTest, AMissingButtonFailsAndClosesTheWindow) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalHelper modal(5s);
            modal.pressButton("Maybe");
            ask("Which?");
        },
        "no button \"Maybe\"");
}

// A window opened while a step runs, as the answer of a box opening the next one, is answered
// by the next step, or closed after the timeout when none is left: it never hangs the test.
TEST(ModalHelperTest, AWindowOpenedDuringAStepIsAnsweredOrClosed) {
    {
        ModalHelper modal;
        int inner = -1;
        modal
            .answer([&inner](QWidget* outer) {
                // This blocks inside the first step until the second one presses "No"; only then
                // does the outer box get its click.
                inner = ask("Inner");
                ModalHelper::clickButton(outer, "Yes");
            })
            .pressButton("No");
        EXPECT_EQ(ask("Outer"), QMessageBox::Yes);
        EXPECT_EQ(inner, QMessageBox::No);
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(1).title, "Inner");
    }
    EXPECT_NONFATAL_FAILURE(
        {
            ModalHelper modal(200ms);
            modal.answer([](QWidget* outer) {
                // No step is left for this box, so the 200 ms timeout closes it, the call returns
                // and the outer box can still be answered.
                ask("Unexpected");
                ModalHelper::clickButton(outer, "Yes");
            });
            ask("Outer");
        },
        "left open");
}

// A progress window the code closes itself is passed over; the step answers the window after it.
TEST(ModalHelperTest, AWindowLeftAloneIsNeitherAnsweredNorCounted) {
    QDialog progress;
    progress.setWindowTitle("Working");
    progress.setModal(true);
    ModalHelper modal(300ms);
    modal.leaveAlone("Working").pressButton("Yes");
    progress.show();
    // The progress window stays for 400 ms, longer than the helper's 300 ms. The queued step
    // survives only because a window left alone keeps restarting the wait.
    QTimer::singleShot(400, &progress, [&progress] {
        progress.close();
        EXPECT_EQ(ask("Done"), QMessageBox::Yes);
    });
    ASSERT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 5000)) << "waiting for the answer";
    ASSERT_EQ(modal.seen().size(), 1);
    EXPECT_EQ(modal.seen(0).title, "Done");
}

// The helper is destroyed before any event loop runs its timer, so the failure comes from the
// destructor and not from the 100 ms timeout.
TEST(ModalHelperTest, AStepWhoseWindowNeverComesFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalHelper modal(100ms);
            modal.cancel();
        },
        "never shown");
}

TEST(ModalHelperTest, TheGuardClosesAWindowOpenedWithoutAHelper) {
    // The test main installed the guard with 15 s; this one is quicker.
    const std::unique_ptr<QObject> guard(ModalHelper::guardForgottenWindows(300ms));
    // The guard looks every 250 ms: one tick notes the box, the next finds about 250 ms passed,
    // and the one after that exceeds 300 ms and closes it.
    EXPECT_NONFATAL_FAILURE({ ask("No helper"); }, "no ModalHelper");
}
