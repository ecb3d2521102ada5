/*
 * Checks how the depth and bokeh features are wired into the main window: the order of the toolbar
 * and the file menu, the exclusive view toggles, the passing on of a new project and the use of a
 * precomputed depth map. The fixture builds the window over a project of three small pictures
 * written to disk. Tests find the window's parts by type and object name and compare them with
 * what window.project() holds at that moment. The test that starts jobs waits for them before it
 * looks at the results.
 */
#include "tessaloom/actions/bokehexportaction.h"
#include "tessaloom/actions/bokehprecomputeaction.h"
#include "tessaloom/actions/depthexportaction.h"
#include "tessaloom/actions/depthprecomputeaction.h"
#include "tessaloom/actions/depthtoggleaction.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/overlays/bokehviewmediator.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/views/thumbimagepreviewwidget.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "depth/modelfolder.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/waituntil.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The window over three small views whose red rises from left to right.
class DepthWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window.setModel(projectWithViews());
    }
    // Jobs that are still running must end before the window member is destroyed.
    void TearDown() override {
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
            << "waiting for the running jobs to end";
    }

    // Each call returns a new project with its own file records, though the three pictures are
    // written again under the same names. A test can therefore swap projects and tell them apart
    // by pointer.
    std::shared_ptr<ProjectData> projectWithViews() {
        std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        for (int i = 0; i < 3; ++i) {
            const QString name = QString("view%1.png").arg(i);
            QImage image(64, 48, QImage::Format_RGB32);
            // Red climbs by 4 per column, from 0 to 252, as a ramp for the depth model. Green is
            // 60, 100 or 140 and tells the three views apart.
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 48; ++y)
                    image.setPixel(x, y, qRgb(x * 4, 60 + 40 * i, 90));
            EXPECT_TRUE(image.save(path(name)));
            auto file = std::make_shared<FileData>();
            file->setFilePath(path(name));
            file->setFileName(name);
            project->print()->image()->files()->append(file);
        }
        return project;
    }

    // Finds by type alone when no name is given. A missing part is reported with EXPECT_NE, as
    // ASSERT_NE cannot be used in a function that returns a value, and the caller then gets null.
    template <typename T> T* part(const char* name = nullptr) const {
        auto* found = name ? window.findChild<T*>(QString::fromLatin1(name)) : window.findChild<T*>();
        EXPECT_NE(found, nullptr) << (name ? name : "unnamed");
        return found;
    }
    // Asks the window each time, so the result follows a change of project.
    std::shared_ptr<FilesData> files() const { return window.project()->print()->image()->files(); }

    TessaloomWindow window{QString{}};
};

TEST_F(DepthWindowTest, ThePreviewToolbarHoldsTheTogglesThenTheFocusControls) {
    const QList<QAction*> actions = part<ThumbImagePreviewWidget>("thumbPreview")->actions();
    // Guards the index 5 used below; actions after the first six are left open.
    ASSERT_GE(actions.size(), 6);
    QStringList names;
    for (QAction* action : actions.mid(0, 6))
        names << (action->isSeparator() ? QString("|") : action->objectName());
    EXPECT_EQ(names, (QStringList{"originalViewAction", "bandingsToggleAction", "depthViewToggleAction",
                                  "focusViewToggleAction", "|", "focusToolControlsAction"}));
    EXPECT_EQ(actions[5]->text(), "Controls");
}

TEST_F(DepthWindowTest, TheFourTogglesAreExclusive) {
    const QList<QAction*> toggles{part<QAction>("originalViewAction"), part<QAction>("bandingsToggleAction"),
                                  part<QAction>("depthViewToggleAction"),
                                  part<QAction>("focusViewToggleAction")};
    // Each toggle in turn must end up as the only one checked, so every switch also proves that
    // the previous one went off.
    for (QAction* chosen : toggles) {
        chosen->trigger();
        for (QAction* toggle : toggles)
            EXPECT_EQ(toggle->isChecked(), toggle == chosen) << toggle->objectName().toStdString();
    }
    // The focus toggle is still on from the last round, so this second trigger switches it off.
    toggles[3]->trigger(); // off again: the original view stands in
    EXPECT_TRUE(toggles[0]->isChecked());
}

TEST_F(DepthWindowTest, TheFileMenuHoldsTheBatchesBetweenSeparators) {
    QMenu* file = part<QMenu>("fileMenu");
    QStringList texts;
    for (QAction* action : file->actions())
        texts << (action->isSeparator() ? QString("|") : action->text());
    const QString joined = texts.join(";");
    // Comparing a stretch of the joined texts fixes the order of the entries and the separators
    // around them, but not their place in the menu.
    EXPECT_TRUE(joined.contains(
        "|;Precompute depth maps;Export depth maps...;|;Precompute bokeh;Export bokeh images...;|"))
        << joined.toStdString();
}

TEST_F(DepthWindowTest, NewAndOtherProjectsReachTheBatchesAndTheRefocusMediator) {
    // Compares pointers with the window's present project, so a batch or mediator that kept the
    // previous one fails even if the contents are equal.
    const auto holdsTheProject = [this] {
        for (const char* name :
             {"depthPrecomputeAction", "depthExportAction", "bokehPrecomputeAction", "bokehExportAction"})
            EXPECT_EQ(part<ViewBatchAction>(name)->files(), files()) << name;
        EXPECT_EQ(part<BokehViewMediator>()->model(), window.project());
    };
    holdsTheProject();
    ModalHelper modal;
    // The answer has to be queued first, because the question opens while trigger() is still
    // running.
    modal.pressButton("Yes");
    window.findChild<QAction*>("newProjectAction")->trigger();
    EXPECT_TRUE(modal.allAnswered());
    holdsTheProject();
    window.setModel(projectWithViews());
    holdsTheProject();
}

// After a precompute with the stand-in model the depth preview switches without a job.
TEST_F(DepthWindowTest, APrecomputedMapIsShownAtOnce) {
    // Must stay in scope through the precompute, which reads the model from this folder.
    ModelFolder models;
    ASSERT_TRUE(models.writeModel("good"));
    part<QAction>("depthPrecomputeAction")->trigger();
    ASSERT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 60000))
        << "waiting for the running jobs to end";
    // The jobs have ended, but their results may still be queued; they have to be delivered before
    // the flags are read.
    QueuedEvents::deliver(20);
    for (const auto& file : *files())
        EXPECT_TRUE(file->isDepthThumbnailGenerated());
    auto* depth = part<DepthToggleAction>("depthViewToggleAction");
    depth->trigger();
    EXPECT_EQ(part<ThumbListViewMediator>()->previewMode(), DEPTH);
    // Nothing is waited for after the trigger: a null job file here means that the stored map was
    // used and no new job was started.
    EXPECT_EQ(depth->currentJobFile(), nullptr);
    EXPECT_FALSE(part<StatusMessagePlugin>()->isEnabled());
}

} // namespace
