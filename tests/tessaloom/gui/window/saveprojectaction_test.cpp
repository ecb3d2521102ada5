/*
 * Checks saving a project through the Save and Save As actions: when Save is enabled, which file
 * name results, and what a failed save leaves untouched. A test typically hands a project to an
 * action with setModel(), edits its print width, which clears the saved flag, and then triggers
 * the action or calls saveProject() directly. It then compares the flag, the file name and the
 * bytes on disk. Answers to dialogs are queued in a ModalHelper beforehand, as the trigger waits
 * for them.
 */
#include "tessaloom/gui/window/saveprojectaction.h"
#include "tessaloom/gui/window/saveprojectasaction.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/failingcalls.h"
#include "support/modalhelper.h"
#include "support/windowshot.h"

#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QWidget>

namespace {
class SaveProjectActionTest : public WindowFixture {
protected:
    // Goes by way of the disk because a project has to come from a file for Save to write without
    // asking. Each call writes default content to the same "loaded.tessaloom" again, so two loaded
    // projects share one file name and earlier edits to that file are lost.
    std::shared_ptr<ProjectData> loadedProject() {
        const QString file = path("loaded.tessaloom");
        QFile out(file);
        EXPECT_TRUE(DataSerializer::saveProject(*DataSerializer::createDefaultProject(), out));
        QFile in(file);
        return DataSerializer::loadProject(in);
    }

    QWidget parent;
    SaveProjectAction save{&parent};
    SaveProjectAsAction saveAs{&parent};
};

TEST_F(SaveProjectActionTest, EnabledByAnEditDisabledBySetModelAndBySaving) {
    const auto project = loadedProject();
    save.setModel(project);
    EXPECT_FALSE(save.isEnabled());
    project->print()->setWidth("5");
    EXPECT_TRUE(save.isEnabled());
    EXPECT_FALSE(project->saved());

    // Has to exist before the trigger, as a spy records only what is emitted after its creation.
    QSignalSpy saved(&save, &SaveProjectAction::projectSaved);
    save.trigger(); // the loaded file, without asking
    EXPECT_FALSE(save.isEnabled());
    EXPECT_TRUE(project->saved());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), path("loaded.tessaloom"));

    // Save, reopen, save: the same bytes.
    const QByteArray first = bytes(path("loaded.tessaloom"));
    QFile in(path("loaded.tessaloom"));
    const std::shared_ptr<ProjectData> reopened = DataSerializer::loadProject(in);
    ASSERT_TRUE(reopened);
    save.setModel(reopened);
    // Called directly because the reopened project has no edits: Save is disabled then, and
    // triggering a disabled action does nothing.
    save.saveProject(reopened->fileName());
    EXPECT_EQ(bytes(path("loaded.tessaloom")), first);
}

TEST_F(SaveProjectActionTest, FileNamesGetTheExtensionOnceInAnyLetterCase) {
    const struct {
        const char* typed;
        // "a.b" becomes "a.b.tessaloom": a dot in the name does not count as an extension, only
        // the project's own one does, in upper or lower case.
        const char* written;
    } cases[] = {{"plan", "plan.tessaloom"}, {"Plan.TESSALOOM", "Plan.TESSALOOM"}, {"a.b", "a.b.tessaloom"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::shared_ptr<ProjectData> shared = DataSerializer::createDefaultProject();
        saveAs.setModel(shared);
        saveAs.saveProject(path(c.typed));
        EXPECT_TRUE(QFile::exists(path(c.written)));
        // Would exist if the extension had been added to a name that already had it, as in
        // "Plan.TESSALOOM.tessaloom".
        EXPECT_FALSE(QFile::exists(path(QString(c.written) + ".tessaloom")));
        EXPECT_EQ(shared->fileName(), path(c.written));
    }
}

TEST_F(SaveProjectActionTest, NewProjectAsksOnceThenSavesToTheChosenFile) {
    std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
    save.setModel(project);
    project->print()->setWidth("7");
    ModalHelper modal;
    // Typed without an extension, so the file dialog's answer is completed as well and the project
    // ends up as "first.tessaloom".
    modal.typeFileName(path("first"));
    save.trigger();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).title, "Save project");
    EXPECT_EQ(project->fileName(), path("first.tessaloom"));

    project->print()->setWidth("8");
    save.trigger(); // no dialog this time: the helper has no step left and would fail the test
    EXPECT_TRUE(project->saved());
}

// A save the disk does not confirm names the cause in its box (pictured under Xvfb).
TEST_F(SaveProjectActionTest, AnUnconfirmedSaveShowsItsCauseScreenshot) {
    const auto project = loadedProject();
    save.setModel(project);
    project->print()->setWidth("5");
    const QByteArray before = bytes(path("loaded.tessaloom"));
    // Makes sync calls for the project's folder fail with EIO, whose system text is the
    // "Input/output error" expected in the box.
    failing_calls_set(QFile::encodeName(QFileInfo(path("loaded.tessaloom")).absolutePath()).constData(),
                      "sync", EIO, 0);
    ModalHelper modal;
    modal.answer([](QWidget* box) {
        // The picture is optional, but the box must be closed either way, or the trigger below
        // would not return.
        if (WindowShot::enabled()) {
            EXPECT_FALSE(WindowShot::save(box, "save-project-failed").isEmpty());
        }
        ModalHelper::clickButton(box, "OK");
    });
    save.trigger();
    // Cleared before the checks, so that a failing one cannot leave the fault active for later
    // tests.
    failing_calls_clear();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).text, "Error saving project!\n\nInput/output error");
    EXPECT_FALSE(project->saved());
    EXPECT_EQ(bytes(path("loaded.tessaloom")), before);
}

TEST_F(SaveProjectActionTest, FailedWriteKeepsFileFlagAndState) {
    const auto project = loadedProject();
    save.setModel(project);
    project->print()->setWidth("5");
    const QByteArray before = bytes(path("loaded.tessaloom"));
    ASSERT_TRUE(QDir().mkpath(path("blocked.tessaloom"))); // a folder where the file would go

    ModalHelper modal;
    modal.pressButton("OK");
    QSignalSpy saved(&save, &SaveProjectAction::projectSaved);
    save.saveProject(path("blocked.tessaloom"));
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).title, "Error");
    EXPECT_EQ(modal.seen(0).text, "Error saving project!\n\nIs a directory");
    EXPECT_EQ(saved.count(), 0);
    // The failed target must not become the project's file: the next Save still goes to the file
    // it was loaded from.
    EXPECT_EQ(project->fileName(), path("loaded.tessaloom"));
    EXPECT_FALSE(project->saved());
    EXPECT_TRUE(save.isEnabled());
    EXPECT_EQ(bytes(path("loaded.tessaloom")), before);
}

// The test keeps the old project alive, so its edits are still signalled; setModel() has to cut
// the link to it, or the edit would enable Save for the new project.
TEST_F(SaveProjectActionTest, EditsOfAReplacedProjectNoLongerEnableSave) {
    const auto old = loadedProject();
    save.setModel(old);
    save.setModel(loadedProject());
    old->print()->setWidth("9");
    EXPECT_FALSE(save.isEnabled());
}

TEST_F(SaveProjectActionTest, SaveAsAlwaysAsksAndLeavesSaveEnabled) {
    const auto project = loadedProject();
    save.setModel(project);
    saveAs.setModel(project);
    project->print()->setWidth("5");
    ModalHelper modal;
    modal.typeFileName(path("copy.tessaloom"));
    saveAs.trigger();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(project->fileName(), path("copy.tessaloom"));
    EXPECT_TRUE(project->saved());
    // Saving through the other action does not disable Save, even though the project's flag is now
    // true; the state of Save changes with its own saves, with edits and with setModel().
    EXPECT_TRUE(save.isEnabled());
}
} // namespace
