/*
 * Tests the action that exports a project's views as one quilt image, from the choice of the views
 * to the written file. Triggering it opens the export dialog, then a file dialog, and then a job
 * runs in the background behind a progress window; some tests call createQuilt() directly to skip
 * the dialogs. The helper's answers have to be queued before the call that opens the dialogs. Jobs
 * outlive the call that starts them, so results are read after waitForJobs(), and a count of zero
 * in RunningJobs shows that nothing was started.
 */
#include "tessaloom/gui/window/jobfixtures.h"
#include "tessaloom/gui/window/openquiltwindowaction.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "common/gui/simpledialog.h"
#include "data/dataserializer.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "data/quiltdata.h"
#include "interlacer/quiltworkerpayload.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QSignalSpy>

namespace {

// A project of eight small views, the first two disabled, shown in a thumbnail strip.
class OpenQuiltWindowActionTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        for (int i = 0; i < 8; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40, 200, 200));
            const QString file = path(QString("view%1.png").arg(i));
            ASSERT_TRUE(image.save(file));
            auto record = std::make_shared<FileData>();
            record->setFilePath(file);
            // Views 0 and 1 are disabled, which leaves six enabled ones, view2 to view7.
            record->setEnabled(i >= 2);
            files()->append(record);
        }
        listModel.setModel(files(), {});
        strip.setModel(&listModel);
        // With nothing selected, the action falls back to the enabled views; tests that want a
        // selection make their own.
        strip.selectionModel()->clearSelection(); // the current row comes selected
        action.setModel(project);
        action.setThumbListView(&strip);
    }
    // A job still running would work on files and objects that are about to go with the fixture.
    void TearDown() override { waitForJobs(); }

    std::shared_ptr<FilesData> files() const { return project->print()->image()->files(); }

    // Each call gives a new model over the same quilt and file list, so settings made on one model
    // object do not pass to the next through it.
    std::shared_ptr<QuiltViewModel> viewModel() {
        auto model = std::make_shared<QuiltViewModel>(project->quilt(), files());
        model->reset();
        return model;
    }

    // Members are destroyed in reverse order, so the window outlives the action that is given its
    // address, and the list model outlives the strip that shows it.
    QMainWindow window;
    OpenQuiltWindowAction action{&window};
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    ImageListViewModel listModel;
    ThumbListView strip;
};

TEST_F(OpenQuiltWindowActionTest, SelectedViewsInSelectionOrderElseTheEnabledOnes) {
    // No row is selected after SetUp, so this call takes the enabled views.
    const std::shared_ptr<FilesData> enabled = OpenQuiltWindowAction::chooseViews(*project, strip);
    ASSERT_EQ(enabled->size(), 6);
    // Compares pointers: the chosen list holds the project's own records, not copies. Item 0 is
    // view2, because the two disabled ones are left out.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(enabled->item(i), files()->item(i + 2));

    strip.selectionModel()->clearSelection();
    // Rows are added one at a time, in an order that is neither ascending nor descending, so a
    // result sorted by row would fail. Row 1 is one of the disabled views.
    for (const int row : {5, 2, 7, 1})
        strip.selectionModel()->select(listModel.index(row), QItemSelectionModel::Select);
    const std::shared_ptr<FilesData> selected = OpenQuiltWindowAction::chooseViews(*project, strip);
    ASSERT_EQ(selected->size(), 4);
    EXPECT_EQ(selected->item(0), files()->item(5));
    EXPECT_EQ(selected->item(1), files()->item(2));
    EXPECT_EQ(selected->item(2), files()->item(7));
    EXPECT_EQ(selected->item(3), files()->item(1)) << "a selected disabled view reaches the dialog's list";

    QuiltViewModel model(project->quilt(), selected);
    model.reset();
    // Four views go in and three come out: view1 is dropped as disabled, and the rest keep the
    // order of selection.
    EXPECT_EQ(model.files(), (QList<QString>{path("view5.png"), path("view2.png"), path("view7.png")}))
        << "the model keeps the enabled ones";
}

TEST_F(OpenQuiltWindowActionTest, TheProjectListKeepsHearingItsViewsAfterTheDialogList) {
    // The chosen list shares its records with the project's list and is destroyed at once. That
    // must not cut the records off from the project's list, which the spies below listen to.
    OpenQuiltWindowAction::chooseViews(*project, strip).reset();
    QSignalSpy changed(files().get(), &FilesData::dataChanged);
    QSignalSpy saveRequests(files().get(), &FilesData::saveRequest);
    // View 3 starts enabled, so this is a real change and has something to report.
    files()->item(3)->setEnabled(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_GE(saveRequests.count(), 1);
    EXPECT_EQ(listModel.rowCount(), 8);
}

TEST_F(OpenQuiltWindowActionTest, PayloadFromTheViewModel) {
    struct Case {
        const QuiltLayout* layout;
        Quilt::Layout expected;
    };
    const Case cases[] = {{&QuiltLayout::TOP_DOWN, Quilt::TopDown},
                          {&QuiltLayout::BOTTOM_UP, Quilt::BottomUp}};
    for (const auto& [layout, expected] : cases) {
        const auto model = viewModel();
        model->setLayout(*layout);
        model->setBlockWidth("300");
        // The sizes are text in the view model and numbers in the payload: "300" becomes 300, and
        // text that is no number becomes 0.
        model->setBlockHeight("x");
        const QuiltWorkerPayload payload = OpenQuiltWindowAction::createPayload(*model, "q.png");
        EXPECT_EQ(payload.layout(), expected);
        EXPECT_EQ(payload.blockWidth(), 300);
        EXPECT_EQ(payload.blockHeight(), 0) << "no number";
        EXPECT_EQ(payload.rows(), model->rows());
        EXPECT_EQ(payload.cols(), model->cols());
        EXPECT_EQ(payload.inputFiles(), model->files());
        EXPECT_EQ(payload.outputFile(), "q.png");
    }
}

TEST_F(OpenQuiltWindowActionTest, TheDialogThenAPngFile) {
    const QString output = path("quilt.png");
    ModalHelper modal;
    // The answers are taken in the order the dialogs open: first the export dialog, then the file
    // dialog. The name is typed without a suffix, and the file is expected as quilt.png.
    modal
        .answer([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Export quilt");
            buttonOf(*dialog, "Generate")->click();
        })
        .typeFileName(path("quilt"));
    QSignalSpy started(&action, &OpenQuiltWindowAction::actionExecuted);
    action.trigger();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(1).title, "Select quilt file name");
    EXPECT_EQ(modal.seen(1).nameFilters, QStringList{"Image (*.png)"});
    EXPECT_EQ(started.count(), 1);
    auto* progress = window.findChild<SimpleDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Generating quilt");
    // The progress window is looked up before this wait, while the job may still run; the file is
    // read after it, when writing is over.
    waitForJobs();
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the suffix added is the one of the data";
    // Checks the first bytes of the data itself, since the file name alone would not show that it
    // is a PNG.
    EXPECT_TRUE(written.read(8).startsWith("\x89PNG"));
    EXPECT_FALSE(QImage(output).isNull());
}

TEST_F(OpenQuiltWindowActionTest, RejectedDialogOrCancelledFileStartNothing) {
    // In the first pass the cancel meets the export dialog. In the second, Generate is clicked
    // there, so the same cancel meets the file dialog that follows.
    for (const bool generate : {false, true}) {
        ModalHelper modal;
        if (generate)
            modal.answer([](QWidget* dialog) { buttonOf(*dialog, "Generate")->click(); });
        modal.cancel();
        QSignalSpy started(&action, &OpenQuiltWindowAction::actionExecuted);
        action.trigger();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(started.count(), 0);
        EXPECT_EQ(RunningJobs::instance().count(), 0);
    }
}

// Closing the progress window cancels the job as its Cancel button does.
TEST_F(OpenQuiltWindowActionTest, CancelOrClosingTheWindowLeavesNoFile) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "window closed");
        const QString output = path(cancel ? "cancelled.png" : "closed.png");
        {
            // Holds the job in the queue so that the cancel reaches it before it begins. The pool
            // must be let go at the end of this block: with it still held, the job could not run
            // and the wait below would time out.
            BusyPool pool;
            action.createQuilt(viewModel(), output);
            auto* progress = window.findChild<SimpleDialog*>();
            ASSERT_NE(progress, nullptr);
            if (cancel)
                buttonOf(*progress, "Cancel")->click();
            else
                progress->close();
        }
        waitForJobs();
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(OpenQuiltWindowActionTest, FailuresAndOversizedGridsInOneErrorBox) {
    {
        ModalHelper modal;
        // Either the progress window or the error box may be met first. The handler refers to
        // itself, so on the progress window it queues itself again and leaves that window alone;
        // on any other window it clicks OK.
        ModalHelper::Action errorBox = [&modal, &errorBox](QWidget* window) {
            if (window->windowTitle() == "Generating quilt")
                return void(modal.answer(errorBox));
            ModalHelper::clickButton(window, "OK");
        };
        modal.answer(errorBox);
        // The folder does not exist, so the failure comes from the job and not from a check made
        // beforehand.
        action.createQuilt(viewModel(), path("no/such/folder/quilt.png"));
        waitForJobs();
        // The box can come up after the job has left the count, so it is awaited on its own.
        EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); }, 20000)) << "waiting for the error box";
        ASSERT_FALSE(modal.seen().isEmpty());
        // Taken from the end of the list, because the progress window may have been seen before
        // it.
        EXPECT_EQ(modal.seen().last().title, "Error");
        EXPECT_EQ(modal.seen().last().buttons, QStringList{"OK"});
    }
    // One dimension at a time goes over the limit of 255, with the other at 1: 256 rows, then 300
    // columns. The refusal comes within the call, so no waiting is needed.
    for (const auto& [rows, cols] : {std::pair{256, 1}, std::pair{1, 300}}) {
        const auto model = viewModel();
        model->setRows(rows);
        model->setCols(cols);
        ModalHelper modal;
        modal.pressButton("OK");
        QSignalSpy started(&action, &OpenQuiltWindowAction::actionExecuted);
        action.createQuilt(model, path("huge.png"));
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Error");
        EXPECT_EQ(modal.seen(0).text, "A quilt has at most 255 rows and 255 columns.\n");
        EXPECT_EQ(started.count(), 0);
        EXPECT_EQ(RunningJobs::instance().count(), 0);
    }
}

// A grid the job cannot carry is refused once the dialog is accepted, before any file is asked
// for (514 views make a 257 x 2 grid); the dialog is accepted here without its own check.
TEST_F(OpenQuiltWindowActionTest, AnOversizedGridIsRefusedBeforeTheFileIsAskedFor) {
    std::shared_ptr<ProjectData> large = DataSerializer::createDefaultProject();
    // 257 x 2 = 514, and 257 rows are over the limit of 255. The files are never written, which
    // does not matter as the refusal comes before any job could read them.
    for (int i = 0; i < 514; ++i) {
        auto record = std::make_shared<FileData>();
        record->setFilePath(path(QString("missing%1.png").arg(i)));
        large->print()->image()->files()->append(record);
    }
    action.setModel(large);
    ModalHelper modal;
    modal.answer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }).pressButton("OK");
    QSignalSpy started(&action, &OpenQuiltWindowAction::actionExecuted);
    action.trigger();
    EXPECT_TRUE(modal.allAnswered());
    // Two windows and no third: the error box follows the export dialog directly, without a file
    // dialog between them.
    ASSERT_EQ(modal.seen().size(), 2);
    EXPECT_EQ(modal.seen(0).title, "Export quilt");
    EXPECT_EQ(modal.seen(1).title, "Error");
    EXPECT_EQ(modal.seen(1).text, "A quilt has at most 255 rows and 255 columns.\n");
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(RunningJobs::instance().count(), 0);
}

TEST_F(OpenQuiltWindowActionTest, WithoutProjectOrStripNothingOpens) {
    // Each action lacks one of its two inputs, so both conditions are tested apart.
    OpenQuiltWindowAction noStrip(&window);
    noStrip.setModel(project);
    OpenQuiltWindowAction noProject(&window);
    noProject.setThumbListView(&strip);
    ModalHelper modal(std::chrono::milliseconds(300));
    noStrip.trigger();
    noProject.trigger();
    // Gives queued events a chance to run, so that a dialog opened with a delay would be noticed
    // too.
    QueuedEvents::deliver(50);
    EXPECT_TRUE(modal.seen().isEmpty());
}

} // namespace
