#include "tessaloom/actions/bokehexportaction.h"
#include "tessaloom/actions/bokehprecomputeaction.h"
#include "tessaloom/actions/depthexportaction.h"
#include "tessaloom/actions/depthprecomputeaction.h"
#include "tessaloom/actions/exportnames.h"
#include "tessaloom/actions/runningjobs.h"

#include "tessaloom/actions/fakepipelines.h"

#include "common/config.h"
#include "common/gui/simpledialog.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/bokehdata.h"
#include "data/dataserializer.h"
#include "data/filedata.h"
#include "data/filesdata.h"
#include "data/projectdata.h"
#include "support/failingcalls.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"
#include "support/windowclosing.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<FileData> view(const QString& name, bool enabled = true) {
    auto file = std::make_shared<FileData>();
    file->setFileName(name);
    file->setFilePath("/views/" + name);
    file->setEnabled(enabled);
    return file;
}

QStringList fileNames(const QList<std::shared_ptr<FileData>>& views) {
    QStringList names;
    for (const auto& file : views)
        names << file->fileName();
    return names;
}

class BatchActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Config::setSettingsFile(m_dir.filePath("settings.ini"));
        SessionSettings::init(Config::getSettingsFile());
        project->bokeh()->setBlurAmount("2.5");
        project->bokeh()->setFocusPoint(Position2DData("0.25", "0.75"));
    }

    void TearDown() override { waitForBatches(); }

    static void waitForBatches() {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 30000))
            << "waiting for the running jobs to end";
        QueuedEvents::deliver(10); // the finished handlers' queued calls
    }

    std::shared_ptr<FilesData> files(const QStringList& names) {
        auto list = std::make_shared<FilesData>();
        for (const QString& name : names)
            list->append(view(name));
        return list;
    }

    // Finishes every run the batch starts, failing those the function gives a reason for.
    static void finishEveryRun(const FakePipelines& pipelines,
                               const std::function<QString(const FileData&)>& reason) {
        const bool done = QTest::qWaitFor(
            [&] {
                for (const FakePipelines::Call& call : pipelines.calls()) {
                    call.finishDepth(reason(*call.file));
                    if (call.bokeh)
                        call.finishRefocus(reason(*call.file));
                }
                return RunningJobs::instance().count() == 0;
            },
            30000);
        EXPECT_TRUE(done);
    }

    SimpleDialog* progressDialog() const { return window.findChild<SimpleDialog*>(); }
    QString progressText() const {
        SimpleDialog* dialog = progressDialog();
        QProgressBar* bar = dialog ? dialog->findChild<QProgressBar*>() : nullptr;
        return bar ? QString("%1 %2").arg(bar->format()).arg(bar->value()) : QString();
    }
    void pressCancel() const {
        SimpleDialog* dialog = progressDialog();
        ASSERT_NE(dialog, nullptr);
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text().remove('&') == "Cancel")
                return button->click();
        ADD_FAILURE() << "no Cancel button";
    }

    QString folder(const QString& name) const {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    QWidget window;
};

TEST_F(BatchActionsTest, ViewsToProcessAreTheUnmarkedOnesEnabledOrNot) {
    auto list = std::make_shared<FilesData>();
    struct Row {
        const char* name;
        bool enabled;
        bool depth;
        bool bokeh;
    };
    for (const Row& row :
         {Row{"a", true, false, false}, Row{"b", false, false, false}, Row{"c", true, true, false},
          Row{"d", false, true, true}, Row{"e", true, false, true}}) {
        auto file = view(row.name, row.enabled);
        file->setDepthThumbnailGenerated(row.depth);
        file->setBokehImageGenerated(row.bokeh);
        list->append(file);
    }
    DepthPrecomputeAction depth(list, &window);
    BokehPrecomputeAction bokeh(list, &window);
    EXPECT_EQ(fileNames(depth.getFilesToProcess()), (QStringList{"a", "b", "e"}));
    EXPECT_EQ(fileNames(bokeh.getFilesToProcess()), (QStringList{"a", "b", "c"}));
    DepthPrecomputeAction none(nullptr, &window);
    EXPECT_TRUE(none.getFilesToProcess().isEmpty());
}

TEST_F(BatchActionsTest, TextsOfTheActions) {
    DepthPrecomputeAction depthPrecompute(nullptr, &window);
    DepthExportAction depthExport(nullptr, &window);
    BokehPrecomputeAction bokehPrecompute(nullptr, &window);
    BokehExportAction bokehExport(nullptr, &window);
    EXPECT_EQ(depthPrecompute.text(), "Precompute depth maps");
    EXPECT_EQ(depthExport.text(), "Export depth maps...");
    EXPECT_EQ(bokehPrecompute.text(), "Precompute bokeh");
    EXPECT_EQ(bokehExport.text(), "Export bokeh images...");
    EXPECT_EQ(depthExport.toolTip(), "Generate and export depth maps for all images to a folder");
    EXPECT_EQ(bokehPrecompute.toolTip(),
              "Generate refocused images for all images using focus parameters from BokehData");
}

TEST_F(BatchActionsTest, ProgressCountsOnlyTheViewsThatNeedWork) {
    FakePipelines pipelines;
    auto list = files({"a.png", "b.png", "c.png", "d.png"});
    list->item(0)->setDepthThumbnailGenerated(true);
    list->item(2)->setDepthThumbnailGenerated(true);
    DepthPrecomputeAction action(list, &window);
    action.trigger();
    ASSERT_TRUE(pipelines.waitForCalls(1));
    ASSERT_TRUE(waitUntil([&] { return progressDialog() && progressDialog()->isVisible(); }))
        << "waiting for the progress dialog";
    EXPECT_EQ(progressDialog()->windowTitle(), "Precompute depth maps");
    EXPECT_EQ(progressText(), "Processed image 0 of 2... 0");
    pipelines.call(0).finishDepth();
    EXPECT_TRUE(waitUntilEqual([&] { return progressText(); }, "Processed image 1 of 2... 50"))
        << "waiting for the progress";
    ASSERT_TRUE(pipelines.waitForCalls(2));
    pipelines.call(1).finishDepth();
    waitForBatches();
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_EQ(fileNames({pipelines.call(0).file, pipelines.call(1).file}), (QStringList{"b.png", "d.png"}));
    EXPECT_EQ(pipelines.call(0).size, QSize(2000, 2000));
    EXPECT_EQ(list->item(1)->depthImage(), "depth-preview:b.png");
    EXPECT_EQ(list->item(3)->depthThumbnail(), "depth-thumb:d.png");
    EXPECT_TRUE(list->item(3)->isDepthThumbnailGenerated());
}

// What a run without work, views or refocus parameters says.
TEST_F(BatchActionsTest, InformationBoxes) {
    FakePipelines pipelines;
    auto marked = files({"a.png"});
    marked->item(0)->setDepthThumbnailGenerated(true);
    marked->item(0)->setBokehImageGenerated(true);
    auto some = files({"a.png"});
    auto empty = std::make_shared<FilesData>();
    DepthExportAction depthExportNone(nullptr, &window);
    DepthExportAction depthExportEmpty(empty, &window);
    BokehExportAction bokehExportNoProject(some, &window);
    DepthPrecomputeAction depthPrecomputeMarked(marked, &window);
    DepthPrecomputeAction depthPrecomputeEmpty(empty, &window);
    BokehPrecomputeAction bokehPrecomputeNoProject(some, &window);
    BokehPrecomputeAction bokehPrecomputeMarked(marked, &window);
    bokehPrecomputeMarked.setProject(project);
    struct Case {
        QAction* action;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {&depthExportNone, "Export depth maps", "No images loaded in the project."},
        {&depthExportEmpty, "Export depth maps", "No images loaded in the project."},
        {&bokehExportNoProject, "Export bokeh images", "No bokeh parameters available."},
        {&depthPrecomputeMarked, "Precompute depth maps", "All depth maps have already been generated."},
        {&depthPrecomputeEmpty, "Precompute depth maps", "All depth maps have already been generated."},
        {&bokehPrecomputeNoProject, "Precompute bokeh", "No bokeh parameters available."},
        {&bokehPrecomputeMarked, "Precompute bokeh",
         "All refocused images have already been generated with current parameters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ModalHelper modal;
        modal.pressButton("OK");
        c.action->trigger();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, c.title);
        EXPECT_EQ(modal.seen(0).text, c.text);
    }
    // No list at all: the precompute does nothing, without a word.
    ModalHelper silent;
    DepthPrecomputeAction withoutList(nullptr, &window);
    withoutList.trigger();
    QueuedEvents::deliver(20);
    EXPECT_TRUE(silent.seen().isEmpty());
    EXPECT_EQ(pipelines.count(), 0);
}

TEST_F(BatchActionsTest, ARunAfterACancelDoesTheRest) {
    FakePipelines pipelines;
    auto list = files({"a.png", "b.png", "c.png", "d.png"});
    DepthPrecomputeAction action(list, &window);
    action.trigger();
    ASSERT_TRUE(pipelines.waitForCalls(1));
    pipelines.call(0).finishDepth();
    ASSERT_TRUE(pipelines.waitForCalls(2));
    pressCancel();
    EXPECT_TRUE(pipelines.call(1).controller->isInterrupted());
    // Views already handed to the runner's threads still start; their pipelines stop at once.
    finishEveryRun(pipelines, [](const FileData&) { return QString("Depth estimation interrupted"); });
    waitForBatches(); // silent: a view stopped by Cancel has not failed
    const qsizetype started = pipelines.count();
    EXPECT_TRUE(list->item(0)->isDepthThumbnailGenerated());
    EXPECT_FALSE(list->item(1)->isDepthThumbnailGenerated());

    pipelines.answer([](const FileData&) { return std::nullopt; });
    action.trigger();
    waitForBatches();
    QStringList rerun;
    for (qsizetype i = started; i < pipelines.count(); ++i)
        rerun << pipelines.call(i).file->fileName();
    rerun.sort();
    EXPECT_EQ(rerun, (QStringList{"b.png", "c.png", "d.png"}));
    for (const auto& file : *list)
        EXPECT_TRUE(file->isDepthThumbnailGenerated());
}

// Escape or the title bar's close on the progress window cancels a batch as its Cancel button
// does: the runs are interrupted, and with their pipelines stopped nothing is stored or written.
TEST_F(BatchActionsTest, ClosingTheProgressWindowCancelsEveryBatch) {
    const struct {
        const char* name;
        bool exports;
        bool bokeh;
    } batches[] = {{"depth precompute", false, false},
                   {"refocus precompute", false, true},
                   {"depth export", true, false},
                   {"refocus export", true, true}};
    const struct {
        const char* name;
        void (*close)(QWidget&);
    } ways[] = {{"Escape", WindowClosing::byEscape}, {"title bar", WindowClosing::byTitleBar}};
    for (const auto& batch : batches) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(batch.name) + ", closed by " + way.name);
            FakePipelines pipelines;
            auto list = files({"a.png", "b.png", "c.png"});
            DepthPrecomputeAction depthPrecompute(list, &window);
            BokehPrecomputeAction bokehPrecompute(list, &window);
            DepthExportAction depthExport(list, &window);
            BokehExportAction bokehExport(list, &window);
            bokehPrecompute.setProject(project);
            bokehExport.setProject(project);
            QAction* action =
                batch.exports ? (batch.bokeh ? static_cast<QAction*>(&bokehExport) : &depthExport)
                              : (batch.bokeh ? static_cast<QAction*>(&bokehPrecompute) : &depthPrecompute);
            const QString out = folder(QString("out-%1-%2").arg(batch.name, way.name).replace(' ', '-'));
            {
                ModalHelper modal;
                if (batch.exports)
                    modal.typeFileName(out);
                action->trigger();
                ASSERT_TRUE(pipelines.waitForCalls(1));
                EXPECT_TRUE(modal.allAnswered());
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return progressDialog() && progressDialog()->isVisible(); }));
            QPointer<SimpleDialog> progress = progressDialog();
            ModalHelper modal; // a box would be seen
            way.close(*progress);
            EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }));
            for (const FakePipelines::Call& call : pipelines.calls())
                EXPECT_TRUE(call.controller->isInterrupted()) << call.file->fileName().toStdString();
            finishEveryRun(pipelines, [](const FileData&) { return QString("interrupted"); });
            waitForBatches();
            EXPECT_TRUE(modal.seen().isEmpty()) << "a cancelled batch reports nothing";
            for (const auto& file : *list) {
                EXPECT_FALSE(file->isDepthThumbnailGenerated()) << file->fileName().toStdString();
                EXPECT_FALSE(file->isBokehImageGenerated()) << file->fileName().toStdString();
            }
            EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }
}

TEST_F(BatchActionsTest, ATriggerWithNothingToDoStillStopsARunningBatch) {
    FakePipelines pipelines;
    auto list = files({"a.png"});
    DepthPrecomputeAction action(list, &window);
    action.trigger();
    ASSERT_TRUE(pipelines.waitForCalls(1));
    ASSERT_TRUE(waitUntil([&] { return progressDialog() && progressDialog()->isVisible(); }))
        << "waiting for the progress dialog";
    list->item(0)->setDepthThumbnailGenerated(true);
    ModalHelper modal;
    modal.pressButton("OK");
    action.trigger();
    EXPECT_EQ(modal.seen(0).text, "All depth maps have already been generated.");
    EXPECT_TRUE(pipelines.call(0).controller->isInterrupted());
    pipelines.call(0).finishDepth("interrupted");
}

TEST_F(BatchActionsTest, TheClosingBoxNamesTheFailedViews) {
    struct Case {
        int views;
        QStringList failing;
        QString expected;
    };
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QString("v%1.png").arg(i);
    QString manyText = "Processed 0 of 12 images; 12 failed:";
    for (int i = 0; i < 10; ++i)
        manyText += QString("\nv%1.png: unreadable").arg(i);
    manyText += "\n...and 2 more";
    const Case cases[] = {
        {3, {"v1.png"}, "Processed 2 of 3 images; 1 failed:\nv1.png: unreadable"},
        {12, many, manyText},
        {2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        FakePipelines pipelines;
        QStringList names;
        for (int i = 0; i < c.views; ++i)
            names << QString("v%1.png").arg(i);
        BokehPrecomputeAction action(files(names), &window);
        action.setProject(project);
        action.trigger();
        ASSERT_TRUE(pipelines.waitForCalls(1));
        ASSERT_TRUE(waitUntil([&] { return progressDialog() && progressDialog()->isVisible(); }))
            << "waiting for the progress dialog";
        ModalHelper modal; // from here on: the progress dialog is not its business
        if (!c.expected.isEmpty())
            modal.pressButton("OK");
        finishEveryRun(pipelines, [&](const FileData& file) {
            return c.failing.contains(file.fileName()) ? QString("unreadable") : QString();
        });
        EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); })) << "waiting for the closing box";
        QueuedEvents::deliver(20);
        EXPECT_EQ(modal.seen(0).text, c.expected);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(modal.seen(0).title, "Precompute bokeh");
        }
        EXPECT_EQ(modal.seen().size(), c.expected.isEmpty() ? 0 : 1);
    }
}

// The refocus batches take the stored blur as it is, 0 included; unreadable values fall back.
TEST_F(BatchActionsTest, RefocusParametersFromTheProject) {
    struct Case {
        const char* blur;
        const char* x;
        const char* y;
        float expectedBlur;
        QPointF expectedPoint;
    };
    const Case cases[] = {
        {"2.5", "0.25", "0.75", 2.5f, {0.25, 0.75}},
        {"0.0", "0.1", "0.2", 0.0f, {0.1, 0.2}},
        {"blurry", "0.25", "x", 0.0f, {0.5, 0.5}},
        {"1", "", "0.3", 1.0f, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blur);
        FakePipelines pipelines;
        pipelines.answer([](const FileData&) { return std::nullopt; });
        project->bokeh()->setBlurAmount(c.blur);
        project->bokeh()->setFocusPoint(Position2DData(c.x, c.y));
        BokehPrecomputeAction action(files({"a.png"}), &window);
        action.setProject(project);
        action.trigger();
        waitForBatches();
        ASSERT_EQ(pipelines.count(), 1);
        EXPECT_FLOAT_EQ(pipelines.call(0).blur, c.expectedBlur);
        EXPECT_NEAR(pipelines.call(0).point.x(), c.expectedPoint.x(), 1e-6);
        EXPECT_NEAR(pipelines.call(0).point.y(), c.expectedPoint.y(), 1e-6);
    }
}

// The runner reads a copy of each view; the results land in the view itself.
TEST_F(BatchActionsTest, TheRunnerReadsACopyOfEachView) {
    FakePipelines pipelines;
    auto list = files({"a.png"});
    BokehPrecomputeAction action(list, &window);
    action.setProject(project);
    action.trigger();
    ASSERT_TRUE(pipelines.waitForCalls(1));
    EXPECT_NE(pipelines.call(0).file, list->item(0));
    EXPECT_EQ(pipelines.call(0).file->filePath(), "/views/a.png");
    pipelines.call(0).finishDepth();
    pipelines.call(0).finishRefocus();
    waitForBatches();
    EXPECT_EQ(list->item(0)->depthImage(), "depth-preview:a.png");
    EXPECT_EQ(list->item(0)->refocusedImage(), "bokeh-preview:a.png");
    EXPECT_TRUE(list->item(0)->isBokehImageGenerated());
}

TEST_F(BatchActionsTest, AnActionDestroyedMidBatchIsNotTouched) {
    FakePipelines pipelines;
    auto list = files({"a.png", "b.png"});
    auto action = std::make_unique<BokehPrecomputeAction>(list, &window);
    action->setProject(project);
    action->trigger();
    ASSERT_TRUE(pipelines.waitForCalls(1));
    const auto controller = pipelines.call(0).controller;
    action.reset();
    EXPECT_TRUE(controller->isInterrupted());
    pipelines.call(0).finishDepth();
    pipelines.call(0).finishRefocus();
    waitForBatches();
    EXPECT_FALSE(list->item(0)->isDepthThumbnailGenerated());
    EXPECT_EQ(pipelines.count(), 1);
}

TEST(ExportNamesTest, EveryViewGetsItsOwnStem) {
    struct Case {
        QStringList names;
        QStringList stems;
    };
    const Case cases[] = {
        {{"scan.final.tif"}, {"scan.final"}},
        {{"noext"}, {"noext"}},
        {{"a.jpg", "a.png", "b.png"}, {"a.jpg", "a.png", "b"}},
        {{"a.jpg", "a.jpg"}, {"a", "a-2"}},
        {{"a.jpg", "a.jpg", "a-2.png"}, {"a", "a-3", "a-2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportNames::stems(c.names), c.stems) << c.names.join(", ").toStdString();
}

TEST_F(BatchActionsTest, ExportWritesEveryViewUnderItsOwnName) {
    FakePipelines pipelines;
    pipelines.answer([](const FileData&) { return std::nullopt; });
    auto list = files({"a.jpg", "a.png", "scan.final.tif"});
    list->item(1)->setEnabled(false);
    const QString out = folder("out");
    for (const bool bokeh : {false, true}) {
        SCOPED_TRACE(bokeh ? "bokeh" : "depth");
        DepthExportAction depthAction(list, &window);
        BokehExportAction bokehAction(list, &window);
        bokehAction.setProject(project);
        ModalHelper modal;
        modal.typeFileName(out);
        if (bokeh)
            modal.pressButton("Yes"); // the depth maps are there already
        bokeh ? bokehAction.trigger() : depthAction.trigger();
        waitForBatches();
        EXPECT_TRUE(modal.allAnswered());
        for (const auto& call : pipelines.calls())
            EXPECT_EQ(call.size, QSize(-1, -1));
    }
    QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(written, (QStringList{"depth-a.jpg.png", "depth-a.png.png", "depth-scan.final.png",
                                    "focus-a.jpg.jpg", "focus-a.png.jpg", "focus-scan.final.jpg"}));
    EXPECT_EQ(QImage(QDir(out).filePath("depth-scan.final.png")).size(), QSize(4, 3));
    EXPECT_EQ(QImageReader(QDir(out).filePath("focus-a.jpg.jpg")).format(), "jpeg");
    EXPECT_EQ(SessionSettings::instance()->value(SessionProperties::Files::LAST_EXPORT_DIR).toString(), out);
}

TEST_F(BatchActionsTest, AnExportTheDiskDidNotKeepIsNamedWithItsCause) {
    FakePipelines pipelines;
    const QString out = folder("out");
    DepthExportAction action(files({"a.png"}), &window);
    {
        ModalHelper modal;
        modal.typeFileName(out);
        action.trigger();
        ASSERT_TRUE(pipelines.waitForCalls(1));
        EXPECT_TRUE(modal.allAnswered());
    }
    ASSERT_TRUE(waitUntil([&] { return progressDialog() && progressDialog()->isVisible(); }))
        << "waiting for the progress dialog";
    ModalHelper modal; // from here on: the progress dialog is not its business
    modal.pressButton("OK");
    failing_calls_set(QFile::encodeName(out).constData(), "sync", EIO, 0);
    finishEveryRun(pipelines, [](const FileData&) { return QString(); });
    EXPECT_TRUE(waitUntil([&] { return modal.allAnswered(); })) << "waiting for the closing box";
    failing_calls_clear();
    QueuedEvents::deliver(20);
    EXPECT_EQ(modal.seen(0).text.toStdString(),
              QString("Processed 0 of 1 images; 1 failed:\na.png: could not write %1 (Input/output error)")
                  .arg(QDir(out).filePath("depth-a.png"))
                  .toStdString());
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary file stays";
}

TEST_F(BatchActionsTest, AFolderHoldingFilesIsConfirmedFirst) {
    FakePipelines pipelines;
    pipelines.answer([](const FileData&) { return std::nullopt; });
    DepthExportAction action(files({"a.png"}), &window);

    const QString quiet = folder("quiet");
    QDir(quiet).mkpath("sub");
    QFile hidden(QDir(quiet).filePath(".hidden"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    {
        ModalHelper modal;
        modal.typeFileName(quiet);
        action.trigger();
        waitForBatches();
        for (const auto& seen : modal.seen()) // the folder dialog, perhaps the progress dialog
            EXPECT_NE(seen.title, "Folder not empty");
        EXPECT_EQ(pipelines.count(), 1);
    }

    const QString busy = folder("busy");
    for (const char* name : {"one.txt", "two.png"}) {
        QFile file(QDir(busy).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ModalHelper modal;
    modal.typeFileName(busy).pressButton("No");
    action.trigger();
    QueuedEvents::deliver(20);
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(1).title, "Folder not empty");
    EXPECT_EQ(modal.seen(1).text, "The selected folder contains 2 file(s).\n\nDo you want to continue?");
    EXPECT_EQ(pipelines.count(), 1);
    EXPECT_EQ(SessionSettings::instance()->value(SessionProperties::Files::LAST_EXPORT_DIR).toString(), busy);
}

TEST_F(BatchActionsTest, TheFolderDialogStartsAtTheLastExportFolderWhileItExists) {
    DepthExportAction action(files({"a.png"}), &window);
    const QString last = folder("last");
    SessionSettings::instance()->setValue(SessionProperties::Files::LAST_EXPORT_DIR, last);
    ModalHelper modal;
    modal.cancel();
    action.trigger();
    EXPECT_EQ(modal.seen(0).folder, last);
    EXPECT_EQ(modal.seen(0).title, "Select export folder");

    QDir(last).removeRecursively();
    ModalHelper again;
    again.cancel();
    action.trigger();
    EXPECT_EQ(again.seen(0).folder, QDir::homePath());
}

} // namespace
