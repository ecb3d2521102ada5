#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/window/jobfixtures.h"
#include "tessaloom/gui/window/mechanicalpitchtestaction.h"
#include "tessaloom/gui/window/opticalpitchtestaction.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "data/dataserializer.h"
#include "data/mechanicalpitchtestdata.h"
#include "data/opticalpitchtestdata.h"
#include "data/projectdata.h"
#include "render/simulationmediator.h"
#include "support/modalhelper.h"

#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>

namespace {

// The window's pitch-test and quilt entries on projects replaced by New and by Open.
class WindowToolsTest : public WindowFixture {
protected:
    template <typename T> T* part(const char* name) const {
        auto* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A project whose pitch tests start at the given pitch and whose views are count pictures.
    std::shared_ptr<ProjectData> projectWith(const QString& startPitch, int views) {
        auto project = DataSerializer::createDefaultProject();
        project->opticalPitchTest()->setStartPitch(startPitch);
        project->mechanicalPitchTest()->setStartPitch(startPitch);
        for (int i = 0; i < views; ++i) {
            const QString file = path(QString("%1-%2.png").arg(startPitch).arg(i));
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            EXPECT_TRUE(image.save(file));
            auto record = std::make_shared<FileData>();
            record->setFilePath(file);
            project->print()->image()->files()->append(record);
        }
        return project;
    }

    // The text of the dialog's first line edit and the quilt dialog's rows and columns, read and cancelled.
    QString shownStartPitch(const char* actionName) {
        QString shown;
        ModalHelper modal;
        modal.answer([&shown](QWidget* dialog) {
            shown = dialog->findChild<QLineEdit*>("startPitchField")->text();
            ModalHelper::closeWindow(dialog);
        });
        part<QAction>(actionName)->trigger();
        EXPECT_TRUE(modal.allAnswered());
        return shown;
    }
    // With no view selected: every enabled view of the window's project.
    QString shownGrid() {
        part<ThumbListView>("thumbListView")->selectionModel()->clearSelection();
        QString shown;
        ModalHelper modal;
        modal.answer([&shown](QWidget* dialog) {
            shown = dialog->findChild<QLabel*>("rowsField")->text() + "x" +
                    dialog->findChild<QLabel*>("colsField")->text();
            ModalHelper::closeWindow(dialog);
        });
        part<QAction>("quiltAction")->trigger();
        EXPECT_TRUE(modal.allAnswered());
        return shown;
    }

    TessaloomWindow window{QString{}};
};

TEST_F(WindowToolsTest, NewAndOpenReachThePitchTestsAndTheQuilt) {
    window.setModel(projectWith("40", 4));
    EXPECT_EQ(shownStartPitch("opticalPitchTestAction"), "40");
    EXPECT_EQ(shownStartPitch("mechanicalPitchTestAction"), "40");
    EXPECT_EQ(shownGrid(), "2x2");

    {
        ModalHelper modal;
        modal.pressButton("Yes");
        window.onNewProjectAction();
    }
    const QString defaultPitch = DataSerializer::createDefaultProject()->opticalPitchTest()->startPitch();
    EXPECT_EQ(shownStartPitch("opticalPitchTestAction"), defaultPitch);

    QFile file(path("opened.tessaloom"));
    ASSERT_TRUE(DataSerializer::saveProject(*projectWith("70", 6), file));
    window.loadFile(path("opened.tessaloom"));
    EXPECT_EQ(shownStartPitch("opticalPitchTestAction"), "70");
    EXPECT_EQ(shownStartPitch("mechanicalPitchTestAction"), "70");
    EXPECT_EQ(shownGrid(), "3x2");
}

TEST_F(WindowToolsTest, BothPitchTestsPauseTheWindowsOneHub) {
    auto* optical = part<OpticalPitchTestAction>("opticalPitchTestAction");
    auto* mechanical = part<MechanicalPitchTestAction>("mechanicalPitchTestAction");
    ASSERT_TRUE(optical->simulationMediator());
    EXPECT_EQ(optical->simulationMediator(), mechanical->simulationMediator());
}

} // namespace
