/*
 * Checks how the parts of the Image tab are wired together inside a real window: the print panel,
 * the two strips, the preview, the info label and the actions. The fixture gives the window a
 * project of three small images, and the tests find the parts by object name or type, act on one
 * of them and look for the effect on the others. Text fields and hovering are driven by emitting
 * the signals directly, so no real pointer or focus is needed. Modal dialogs are answered by a
 * helper that must be loaded with its answers, in the order the dialogs come, before the action is
 * triggered.
 */
#include "tessaloom/gui/panels/printmenubar.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/compositeimagelistviewwidget.h"
#include "tessaloom/gui/views/compositeimagepreviewwidget.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/sequenceinfowidget.h"
#include "tessaloom/gui/views/sidebarscrollarea.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "common/sessionproperties.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// The window over a project of three small views.
class ImageTabTest : public WindowFixture {
protected:
    // The window is a member and so already exists when this runs; the project is handed to it
    // last, once its three files are on disk and in the list.
    void SetUp() override {
        WindowFixture::SetUp();
        std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(image.save(path(name)));
            auto file = std::make_shared<FileData>();
            file->setFilePath(path(name));
            file->setFileName(name);
            project->print()->image()->files()->append(file);
        }
        // Appending files may count as a change, so the mark is set after the loop. A later test
        // relies on it to show that handing a project to the window does not dirty it.
        project->setSaved(true);
        window.setModel(project);
    }

    // Finds a child by type and object name. It returns a value, so it cannot use a fatal
    // assertion: a missing part is reported by name and comes back as null, which a caller that
    // dereferences it at once would not survive.
    template <typename T> T* part(const char* name) const {
        auto* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* action(const char* name) const { return part<QAction>(name); }
    QString label() const { return part<SequenceInfoWidget>("sequenceInfo")->text(); }
    // Looked up by type alone and without a check, so the caller tests the result for null.
    ThumbListViewMediator* thumbMediator() const { return window.findChild<ThumbListViewMediator*>(); }

    TessaloomWindow window{QString{}};
};

} // namespace

TEST_F(ImageTabTest, LayoutOfTheImageTab) {
    auto* grid = qobject_cast<QGridLayout*>(window.centralWidget()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), part<SequenceInfoWidget>("sequenceInfo"));
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), part<QWidget>("compositeListView"));
    // getItemPosition() leaves these untouched when the index is not valid, so a strip missing
    // from the grid would keep a span of 0 and fail the check for 3.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(part<QWidget>("compositeListView")), &row, &column, &rowSpan,
                          &columnSpan);
    EXPECT_EQ(columnSpan, 3);

    // The cell holds the scroll area, and the panel is the widget inside it, hence the two casts.
    auto* left = qobject_cast<SidebarScrollArea*>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(left, nullptr);
    EXPECT_NE(qobject_cast<PrintMenuBar*>(left->widget()), nullptr)
        << "the print panel sits in the left side bar";
    auto* tabs = part<QTabWidget>("tabWidget");
    EXPECT_EQ(tabs->tabText(0), "Image");
    EXPECT_EQ(tabs->widget(0), part<QWidget>("compositePreview"));

    EXPECT_EQ(action("singleViewAction")->toolTip(), "Single image");
    EXPECT_TRUE(action("singleViewAction")->isChecked());
    EXPECT_EQ(action("anaglyphViewAction")->toolTip(), "Anaglyph");
    EXPECT_FALSE(action("anaglyphViewAction")->isChecked());
    EXPECT_TRUE(action("bandingsToggleAction")->isCheckable());
}

TEST_F(ImageTabTest, ThePanelButtonsTriggerTheWindowsActions) {
    auto* panel = window.findChild<PrintMenuBar*>();
    ASSERT_NE(panel, nullptr);
    // The spies watch the window's own actions while the clicks go to the panel's buttons, so a
    // count of 1 proves the link between the two.
    QSignalSpy loads(action("loadImagesAction"), &QAction::triggered);
    QSignalSpy interlaces(action("interlaceAction"), &QAction::triggered);
    ModalHelper modal;
    // The answers are used up in the order of the clicks: the file dialog is cancelled, then the
    // error box gets its OK.
    modal.cancel().pressButton("OK");
    panel->findChild<QPushButton*>("loadImagesButton")->click();
    panel->findChild<QPushButton*>("interlaceButton")->click();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(interlaces.count(), 1);
    EXPECT_EQ(modal.seen(0).title, "Select images");
    EXPECT_EQ(modal.seen(1).title, "Error") << "the window's project has no print settings yet";
    EXPECT_TRUE(modal.seen(1).text.startsWith("Optical pitch is mandatory.\n"));
}

// The page is checked in inches, 0.5 to 100, but a refused size names its limits in the unit
// the panel shows: 1.27 to 254 in centimetres. The missing pitch keeps the box coming.
TEST_F(ImageTabTest, ARefusedPageSizeNamesItsLimitsInThePanelsUnit) {
    // One value typed into one field, with the line it should add to the error box.
    struct Case {
        const char* field;
        const char* typed;
        const char* message; // after the pitch's; empty when the size passes
    };
    // The centimetre limits are the inch ones times 2.54: 0.5 gives 1.27 and 100 gives 254. So 1
    // and 1.2 are too small, 255 and 300 too large, while 2 passes and 254 shows that the upper
    // limit itself is allowed.
    const std::pair<const char*, std::vector<Case>> units[] = {
        {"inch",
         {{"widthField", "0.4", "Width must be between 0.5 and 100.\n"},
          {"widthField", "100.5", "Width must be between 0.5 and 100.\n"},
          {"heightField", "0.49", "Height must be between 0.5 and 100.\n"},
          {"heightField", "101", "Height must be between 0.5 and 100.\n"}}},
        {"cm",
         {{"widthField", "1", "Width must be between 1.27 and 254 cm.\n"},
          {"widthField", "255", "Width must be between 1.27 and 254 cm.\n"},
          {"heightField", "1.2", "Height must be between 1.27 and 254 cm.\n"},
          {"heightField", "300", "Height must be between 1.27 and 254 cm.\n"},
          {"widthField", "2", ""},
          {"heightField", "254", ""}}},
    };
    // Both resolutions are filled in so that they add no lines of their own to the box; the
    // expected text is the whole text.
    PrintData& print = *window.project()->print();
    print.setHorizontalResolution("300");
    print.setVerticalResolution("300");
    for (const auto& [unit, cases] : units) {
        // A window made in the unit: the fixture's own listens to the settings of before SetUp.
        SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, unit);
        TessaloomWindow inUnit{QString{}};
        // The new window shares the project of the fixture's window, so the reference to the print
        // data holds for both units.
        inUnit.setModel(window.project());
        auto* panel = inUnit.findChild<PrintMenuBar*>();
        ASSERT_NE(panel, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(unit) + " " + c.field + " " + c.typed);
            // Puts back a good size, in inches whatever the panel's unit, so that a size from the
            // previous case cannot add a second line. After the width cases, a height case must
            // name the height alone.
            print.setWidth("8");
            print.setHeight("10");
            auto* field = panel->findChild<QLineEdit*>(c.field);
            // setText() does not emit editingFinished, the signal that carries the value into the
            // project, so it is sent by hand.
            field->setText(c.typed);
            emit field->editingFinished();
            // A fresh helper for each case, so that seen() holds just the box of this one.
            ModalHelper modal;
            modal.pressButton("OK");
            inUnit.findChild<QAction*>("interlaceAction")->trigger();
            EXPECT_TRUE(modal.allAnswered());
            ASSERT_EQ(modal.seen().size(), 1);
            // For a size that passes, the message is empty and the pitch line must stand alone.
            EXPECT_EQ(modal.seen(0).text, QString("Optical pitch is mandatory.\n") + c.message);
        }
    }
}

TEST_F(ImageTabTest, FanOutFillsTheStripsAndTheLabel) {
    auto* thumbs = part<ThumbListView>("thumbListView");
    EXPECT_EQ(thumbs->model()->rowCount(), 3);
    // Both strips show the same model object, so the row counts checked on one hold for the other.
    EXPECT_EQ(part<AnaglyphListView>("anaglyphListView")->model(), thumbs->model());
    EXPECT_EQ(thumbs->currentIndex().row(), 0);
    EXPECT_TRUE(label().startsWith("Images 3 / used 3")) << label().toStdString();
    EXPECT_TRUE(window.project()->saved());

    // Panel edits reach the window's project, and a new project replaces the old everywhere.
    auto* opticalPitch = window.findChild<PrintMenuBar*>()->findChild<QLineEdit*>("opticalPitchField");
    opticalPitch->setText("60");
    emit opticalPitch->editingFinished();
    EXPECT_EQ(window.project()->print()->opticalPitch(), "60");
    // A default project has no files and no pitch. The field fetched before the change is read
    // again afterwards, so the panel must be refilled, not rebuilt.
    window.setModel(DataSerializer::createDefaultProject());
    EXPECT_EQ(thumbs->model()->rowCount(), 0);
    EXPECT_EQ(opticalPitch->text(), "");
    EXPECT_TRUE(label().startsWith("Images 0")) << label().toStdString();
}

TEST_F(ImageTabTest, LoadedViewsGoIntoTheWindowsProject) {
    ModalHelper modal;
    modal.answer([](QWidget* dialog) {
        // The names are entered out of alphabetical order, so the check on the first item below
        // tells the entered order from a sorted one.
        ModalHelper::enterFileNames(qobject_cast<QFileDialog*>(dialog), {"c.png", "a.png"});
    });
    // The dialog opens in the last used folder, which is set to the fixture's own so that the bare
    // file names are found there.
    SessionSettings(Config::getSettingsFile()).setValue(SessionProperties::Files::LAST_OPEN_DIR, path(""));
    action("loadImagesAction")->trigger();
    EXPECT_TRUE(modal.allAnswered());
    const FilesData& files = *window.project()->print()->image()->files();
    // Loading replaces the three views of SetUp: 2 files, where adding to them would give 5.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.item(0)->fileName(), "c.png");
    auto* thumbs = part<ThumbListView>("thumbListView");
    EXPECT_EQ(thumbs->model()->rowCount(), 2);
    EXPECT_EQ(thumbs->currentIndex().row(), 0);
    EXPECT_TRUE(label().startsWith("Images 2 / used 2")) << label().toStdString();
}

TEST_F(ImageTabTest, HoverShowsTheFileNameAndTheSelectionItsCount) {
    auto* thumbs = part<ThumbListView>("thumbListView");
    auto* anaglyphs = part<AnaglyphListView>("anaglyphListView");
    // Hovering is simulated by the strip's own signal. An invalid index, as sent next, stands for
    // the pointer having left, and must take the file name off the label.
    emit thumbs->mouseHoverIndexChanged(thumbs->model()->index(1, 0));
    EXPECT_TRUE(label().endsWith(" / b.png")) << label().toStdString();
    emit thumbs->mouseHoverIndexChanged(QModelIndex());
    EXPECT_FALSE(label().contains(".png")) << label().toStdString();
    emit anaglyphs->mouseHoverIndexChanged(anaglyphs->model()->index(2, 0));
    EXPECT_TRUE(label().endsWith(" / c.png")) << label().toStdString();
    emit anaglyphs->mouseHoverIndexChanged(QModelIndex());

    // Selecting in the thumbnail strip sets the count. The anaglyph strip then gets a selection of
    // one row, which must leave the count at 3.
    thumbs->selectAll();
    EXPECT_TRUE(label().endsWith("selected 3")) << label().toStdString();
    anaglyphs->selectionModel()->select(anaglyphs->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(label().endsWith("selected 3")) << "the anaglyph strip's picks are no selection";
    thumbs->clearSelection();
    EXPECT_TRUE(label().endsWith("selected 0")) << label().toStdString();
}

TEST_F(ImageTabTest, ViewActionsAndThePreviewModeFollowEachOther) {
    auto* preview = part<CompositeImagePreviewWidget>("compositePreview");
    auto* strips = part<CompositeImageListViewWidget>("compositeListView");
    // First direction: triggering an action must change the mode of both the preview and the
    // strips.
    action("anaglyphViewAction")->trigger();
    EXPECT_EQ(preview->previewMode(), SECOND);
    EXPECT_EQ(strips->previewMode(), SECOND) << "the anaglyph strip comes with the anaglyph preview";
    EXPECT_FALSE(action("singleViewAction")->isChecked());
    action("singleViewAction")->trigger();
    EXPECT_EQ(preview->previewMode(), FIRST);
    EXPECT_EQ(strips->previewMode(), FIRST);

    // Other direction: the mode is set on the preview itself, and the actions and the strips must
    // follow without any action being triggered.
    preview->setPreviewMode(SECOND);
    EXPECT_TRUE(action("anaglyphViewAction")->isChecked());
    EXPECT_EQ(strips->previewMode(), SECOND);
    preview->setPreviewMode(FIRST);
    EXPECT_TRUE(action("singleViewAction")->isChecked());
    EXPECT_FALSE(action("anaglyphViewAction")->isChecked());
}

TEST_F(ImageTabTest, CheckedTogglesBringBackTheNormalImage) {
    ThumbListViewMediator* mediator = thumbMediator();
    ASSERT_NE(mediator, nullptr);
    QAction* bandings = action("bandingsToggleAction");
    QAction* original = action("originalViewAction");

    // Starts from a mode other than NORMAL, since otherwise the switch back could not be seen.
    mediator->setPreviewMode(DEPTH);
    bandings->setChecked(true);
    EXPECT_EQ(mediator->previewMode(), NORMAL);
    mediator->setPreviewMode(REFOCUSED);
    bandings->setChecked(false);
    EXPECT_EQ(mediator->previewMode(), REFOCUSED) << "unchecking leaves the mode";

    // Unchecked first, because a QAction signals a toggle just when its state changes: checking
    // one that is already checked would do nothing, and DEPTH would stay.
    original->setChecked(false);
    mediator->setPreviewMode(DEPTH);
    original->setChecked(true);
    EXPECT_EQ(mediator->previewMode(), NORMAL);
    // The action is still checked here, so the next line is a real uncheck, and DEPTH must survive
    // it.
    mediator->setPreviewMode(DEPTH);
    original->setChecked(false);
    EXPECT_EQ(mediator->previewMode(), DEPTH);
}
