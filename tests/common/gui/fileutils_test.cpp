/*
 * Drives the file and folder choosers of FileUtils as a user would and checks the returned paths,
 * the folder remembered in a settings file, and the look of the dialogs. The choosers block until
 * their window closes, so a test first queues its answers in a ModalHelper, one for each window to
 * come, then makes the call and afterwards reads what the helper saw. The fixture gives each test
 * a fresh temporary folder with two subfolders: "shown", which is remembered at the start, and
 * "other", which makes a change of the remembered folder visible.
 */
#include "common/gui/fileutils.h"

#include "support/modalhelper.h"
#include "support/qtprinters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString KEY = QStringLiteral("lastOpenDir");
// Three entries with one extension each, so the entry picked in the dialog decides what is added
// to a bare name.
const QString SCREENSHOT_FILTER = QStringLiteral("JPEG (*.jpg);;PNG (*.png);;TIFF files (*.tif)");
// One entry with several extensions, of which the first is added to a bare name.
const QString IMAGES_FILTER = QStringLiteral("Images (*.jpg *.jpeg *.png *.tif)");

// A settings file whose key remembers the folder "shown" of a fresh temporary folder.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("shown"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("other"));
        remember(folder());
    }
    QString settingsFile() const { return m_root.filePath("settings.ini"); }
    QString folder() const { return m_root.filePath("shown"); }
    QString otherFolder() const { return m_root.filePath("other"); }
    QString inFolder(const QString& name) const { return QDir(folder()).filePath(name); }
    // The temporary QSettings writes its file when it is destroyed at the end of the statement, so
    // the value is on disk before a dialog is opened.
    void remember(const QString& path) const {
        QSettings(settingsFile(), QSettings::IniFormat).setValue(KEY, path);
    }
    // A key that was never stored reads as an empty string.
    QString remembered() const {
        return QSettings(settingsFile(), QSettings::IniFormat).value(KEY).toString();
    }
    // Creates an empty file, or empties one that is there.
    static void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    QString save(const QString& filter) const {
        return FileUtils::getSaveFile(nullptr, "Save Image", settingsFile(), KEY, filter);
    }

    QTemporaryDir m_root;
};

// As a user who typed "*" to see every file: the dialog's own filter no longer hides names that the
// caller's filter refuses.
void chooseAmongAllFiles(QWidget* window, const QStringList& names) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    dialog->setNameFilter("*");
    ModalHelper::enterFileNames(dialog, names);
}

} // namespace

// A name that already ends in an extension of the whole filter is kept, whichever entry is picked:
// "shot.jpg" stays under TIFF. Other names get the first extension of the picked entry. The ending
// is compared by its letters, without regard to case and without asking for a dot, so "printpng"
// is kept, while "my.print" becomes "my.print.png".
TEST_F(FileUtilsTest, SaveAddsTheSelectedFiltersExtensionOnlyToANameWithoutOneOfTheFilters) {
    const struct {
        QString filter;
        QString entry; // name filter picked in the dialog, "" for the first
        QString typed;
        QString expected;
    } cases[] = {
        {"Image (*.png)", "", "print", "print.png"},
        {"Image (*.png)", "", "print.PNG", "print.PNG"},
        {"Image (*.png)", "", "printpng", "printpng"}, // ends with the letters png
        {"Image (*.png)", "", "my.print", "my.print.png"},
        {SCREENSHOT_FILTER, "", "shot", "shot.jpg"},
        {SCREENSHOT_FILTER, "PNG", "shot", "shot.png"},
        {SCREENSHOT_FILTER, "JPEG", "shot", "shot.jpg"},
        {SCREENSHOT_FILTER, "PNG", "shot.tif", "shot.tif"},
        {SCREENSHOT_FILTER, "TIFF", "shot.jpg", "shot.jpg"},
        {SCREENSHOT_FILTER, "TIFF", "shot", "shot.tif"},
        {IMAGES_FILTER, "", "view", "view.jpg"},
        {IMAGES_FILTER, "", "view.jpeg", "view.jpeg"},
        {"Project (*.tessaloom)", "", "trip", "trip.tessaloom"},
        {"All files (*)", "", "notes", "notes"}, // nothing to add: no "name."
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.filter + " | " + c.entry + " | " + c.typed).toStdString());
        ModalHelper modal;
        // Queued before the call below, which does not return until its dialog is answered. The
        // typed name is relative, so it lands in the folder the dialog shows.
        modal.typeFileName(c.typed, c.entry);
        EXPECT_EQ(save(c.filter), inFolder(c.expected));
        EXPECT_EQ(modal.seen(0).folder, folder());
        EXPECT_EQ(modal.seen(0).title, "Save Image");
    }
}

TEST_F(FileUtilsTest, SavingOverAnExistingFileAsksAndNoShowsTheDialogAgain) {
    // The file on disk is print.png but the name typed is "print", so the question can come up
    // only if the extension is added before the check for an existing file.
    touch(QDir(otherFolder()).filePath("print.png"));
    ModalHelper modal;
    // Four answers for four windows: the dialog, the question, the dialog again and the question
    // again.
    modal.typeFileName(QDir(otherFolder()).filePath("print"))
        .pressButton("No")
        .typeFileName(QDir(otherFolder()).filePath("print"))
        .pressButton("Yes");
    EXPECT_EQ(save("Image (*.png)"), QDir(otherFolder()).filePath("print.png"));
    ASSERT_EQ(modal.seen().size(), 4);
    const ModalHelper::Window question = modal.seen(1);
    EXPECT_EQ(question.title, "Confirm Save");
    EXPECT_EQ(question.text, "The file \"print.png\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(question.buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(modal.seen(2).className, modal.seen(0).className);
    EXPECT_EQ(modal.seen(2).widget, modal.seen(0).widget); // the same dialog, shown again
    // The refused choice lay in the other folder, yet the dialog comes back with the folder it
    // started in.
    EXPECT_EQ(modal.seen(2).folder, folder());
    // The folder of the file finally accepted is stored, not the one the dialog opened with.
    EXPECT_EQ(remembered(), otherFolder());
}

TEST_F(FileUtilsTest, TheQuestionDefaultsToNo) {
    touch(inFolder("print.png"));
    ModalHelper modal;
    modal.typeFileName("print.png")
        .answer([](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            // With No as the default, a hasty press of Enter does not replace the file.
            EXPECT_EQ(message->defaultButton(), message->button(QMessageBox::No));
            // Answers No, which brings the file dialog back; the cancel queued last closes that
            // one, and the call returns an empty path.
            message->defaultButton()->click();
        })
        .cancel();
    EXPECT_EQ(save("Image (*.png)"), "");
}

TEST_F(FileUtilsTest, CancelReturnsNothingAndKeepsTheRememberedFolder) {
    // Differs from the folder SetUp stored, so the checks below show that this value was read and
    // then left alone.
    remember(otherFolder());
    ModalHelper modal;
    modal.cancel();
    EXPECT_EQ(save("Image (*.png)"), "");
    EXPECT_EQ(modal.seen(0).folder, otherFolder());
    EXPECT_EQ(remembered(), otherFolder());
}

TEST_F(FileUtilsTest, ADeletedOrUnsetFolderOpensTheHomeFolder) {
    const QString gone = m_root.filePath("gone");
    // Two ways to have no usable folder: a path that was never created, and an empty value. The
    // open dialog below adds a third, a key missing from the settings.
    for (const QString& stored : {gone, QString()}) {
        remember(stored);
        ModalHelper modal;
        modal.cancel().cancel();
        EXPECT_EQ(save("Image (*.png)"), "");
        EXPECT_EQ(FileUtils::getOpenFile(nullptr, "Open", settingsFile(), "neverStored", "Image (*.png)"),
                  "");
        EXPECT_EQ(modal.seen(0).folder, QDir::homePath());
        EXPECT_EQ(modal.seen(1).folder, QDir::homePath());
    }
}

TEST_F(FileUtilsTest, OpenFileReturnsAnExistingFileAndRemembersItsFolder) {
    touch(QDir(otherFolder()).filePath("trip.tessaloom"));
    ModalHelper modal;
    // An absolute path outside the folder shown, so that the remembered folder has to change.
    modal.typeFileName(QDir(otherFolder()).filePath("trip.tessaloom"));
    EXPECT_EQ(FileUtils::getOpenFile(nullptr, "Open Project", settingsFile(), KEY, "Project (*.tessaloom)"),
              QDir(otherFolder()).filePath("trip.tessaloom"));
    EXPECT_EQ(remembered(), otherFolder());
    EXPECT_EQ(modal.seen(0).nameFilters, QStringList{"Project (*.tessaloom)"});
}

// The returned names are filtered once more after the dialog closes, against the extensions of all
// entries and without regard to case. The whole extension must match: "scan.tiff" is dropped
// because the filter has only tif, and "b.jpeg" because the second filter has only jpg. The
// pattern "*" yields no extension, so under it even "c.png" is dropped.
TEST_F(FileUtilsTest, OpenFilesKeepsOnlyNamesWithTheFiltersExtensions) {
    const struct {
        QString filter;
        QStringList chosen;
        QStringList kept;
    } cases[] = {
        {IMAGES_FILTER,
         {"IMG_1.JPG", "scan.tiff", "notes.txt", "b.jpeg", "c.png", "d.tif"},
         {"IMG_1.JPG", "b.jpeg", "c.png", "d.tif"}},
        {SCREENSHOT_FILTER, {"a.tif", "b.jpeg", "c.PNG", "d.jpg"}, {"a.tif", "c.PNG", "d.jpg"}},
        {"Videos (*.mp4 *.webm)", {"clip.webm", "clip.mkv", "film.MP4"}, {"clip.webm", "film.MP4"}},
        {"All files (*)", {"c.png"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        QStringList expected;
        // The files must exist, since an open dialog does not accept names of missing ones.
        for (const QString& name : c.chosen)
            touch(inFolder(name));
        for (const QString& name : c.kept)
            expected.append(inFolder(name));
        ModalHelper modal;
        modal.answer([&c](QWidget* window) { chooseAmongAllFiles(window, c.chosen); });
        EXPECT_EQ(FileUtils::getOpenFiles(nullptr, "Load Images", settingsFile(), KEY, c.filter), expected);
    }
}

// The folder is stored for what the user chose, before or regardless of the filtering that leaves
// the list empty.
TEST_F(FileUtilsTest, OpenFilesRemembersTheFolderEvenWhenEveryFileIsDropped) {
    touch(QDir(otherFolder()).filePath("notes.txt"));
    ModalHelper modal;
    modal.answer([this](QWidget* window) {
        chooseAmongAllFiles(window, {QDir(otherFolder()).filePath("notes.txt")});
    });
    EXPECT_EQ(FileUtils::getOpenFiles(nullptr, "Load Images", settingsFile(), KEY, IMAGES_FILTER),
              QStringList());
    EXPECT_EQ(remembered(), otherFolder());
}

// This chooser is handed its start folder instead of a settings file and key, so choosing the
// other folder leaves the remembered one unchanged.
TEST_F(FileUtilsTest, OpenFolderStartsWhereAskedAndStoresNothing) {
    ModalHelper modal;
    modal.typeFileName(otherFolder());
    EXPECT_EQ(FileUtils::getOpenFolder(nullptr, "Export Folder", folder()), otherFolder());
    EXPECT_EQ(modal.seen(0).folder, folder());
    EXPECT_EQ(remembered(), folder());
    // The same helper goes on to serve a second dialog.
    modal.cancel();
    EXPECT_EQ(FileUtils::getOpenFolder(nullptr, "Export Folder", folder()), "");
}

TEST_F(FileUtilsTest, CleanFolderChooserShowsOnlyThePathSelectorTheViewAndTheButtons) {
    // Captured by reference and also counted by the copy made further down, so it has to outlive
    // both.
    int nextCalls = 0;
    // The first argument becomes the label of the accepting button; the second is called with the
    // dialog in addition to the clean-up.
    const FileUtils::Customization customization = FileUtils::createCleanFolderDialogCustomization(
        "Export", [&nextCalls](QFileDialog*) { ++nextCalls; });
    ModalHelper modal;
    modal.answer([](QWidget* window) {
        for (auto* edit : window->findChildren<QLineEdit*>())
            EXPECT_FALSE(edit->isVisible()) << edit->objectName().toStdString();
        // The first combo box found is taken to be the path selector; the others have to be
        // hidden.
        const QList<QComboBox*> combos = window->findChildren<QComboBox*>();
        ASSERT_FALSE(combos.isEmpty());
        EXPECT_TRUE(combos.first()->isVisible());
        for (qsizetype i = 1; i < combos.size(); ++i)
            EXPECT_FALSE(combos[i]->isVisible()) << combos[i]->objectName().toStdString();
        QStringList shownLabels; // the path selector's own label stays
        for (auto* label : window->findChildren<QLabel*>())
            if (label->isVisible())
                shownLabels.append(label->text());
        EXPECT_EQ(shownLabels, QStringList{"Look in:"});
        for (auto* buttons : window->findChildren<QDialogButtonBox*>()) {
            EXPECT_TRUE(buttons->isVisible());
            EXPECT_EQ(buttons->orientation(), Qt::Horizontal);
        }
        // The dialog owns several item views and its view mode decides which is showing, so one
        // visible view is enough.
        bool aViewIsShown = false;
        for (auto* view : window->findChildren<QAbstractItemView*>())
            aViewIsShown = aViewIsShown || view->isVisible();
        EXPECT_TRUE(aViewIsShown);
        // Ends the dialog without a choice, which lets the blocked call below return an empty
        // path.
        ModalHelper::closeWindow(window);
    });
    EXPECT_EQ(FileUtils::getOpenFolder(nullptr, "Export Depth Maps", folder(), customization), "");
    EXPECT_EQ(nextCalls, 1);
    EXPECT_TRUE(modal.seen(0).buttons.contains("Export")) << modal.seen(0).buttons.join(", ").toStdString();

    // A copy works again and an empty next is fine.
    const FileUtils::Customization copy = customization;
    modal.cancel().cancel();
    EXPECT_EQ(FileUtils::getOpenFolder(nullptr, "Export", folder(), copy), "");
    EXPECT_EQ(FileUtils::getOpenFolder(nullptr, "Export", folder(),
                                       FileUtils::createCleanFolderDialogCustomization("Export")),
              "");
    // The copy called next a second time; the customization made without next adds nothing to the
    // count.
    EXPECT_EQ(nextCalls, 2);
}

TEST_F(FileUtilsTest, EveryDialogIsQtsOwnAndRunsTheCustomization) {
    QStringList seenCaptions;
    const auto customization = [&seenCaptions](QFileDialog* dialog) {
        // The helper finds and operates the dialog's widgets, which a native dialog of the
        // platform would not offer.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_NE(dialog->iconProvider(), nullptr);
        // The title is already set when the customization runs, so it tells which chooser made the
        // call.
        seenCaptions.append(dialog->windowTitle());
    };
    ModalHelper modal;
    modal.cancel().cancel().cancel().cancel();
    FileUtils::getSaveFile(nullptr, "save", settingsFile(), KEY, IMAGES_FILTER, "x", customization);
    FileUtils::getOpenFile(nullptr, "open", settingsFile(), KEY, IMAGES_FILTER, customization);
    FileUtils::getOpenFiles(nullptr, "files", settingsFile(), KEY, IMAGES_FILTER, customization);
    FileUtils::getOpenFolder(nullptr, "folder", folder(), customization);
    // Shows at once that the customization ran exactly one time for each of the four choosers, in
    // the order of the calls.
    EXPECT_EQ(seenCaptions, (QStringList{"save", "open", "files", "folder"}));
}

TEST_F(FileUtilsTest, SavePreselectsTheGivenName) {
    ModalHelper modal;
    modal.answer([](QWidget* window) {
        // The object name Qt gives the name field in its own file dialog.
        auto* edit = window->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "print.png");
        // QFileDialog declares accept as protected, while QDialog has it public. The call through
        // the base is virtual, so the file dialog's own handling still runs.
        static_cast<QDialog*>(window)->accept();
    });
    EXPECT_EQ(FileUtils::getSaveFile(nullptr, "Save", settingsFile(), KEY, "Image (*.png)", "print.png"),
              inFolder("print.png"));
}

namespace {

// Searches the entries directly inside the folder shown; a name that is not there gives an invalid
// index.
QModelIndex entryNamed(const QListView& list, const QString& name) {
    const QAbstractItemModel& model = *list.model();
    for (int row = 0; row < model.rowCount(list.rootIndex()); ++row) {
        const QModelIndex index = model.index(row, 0, list.rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// The dialog's list once it has read its folder; none when it has not in time.
QListView* listedFolder(QWidget* window, int entries) {
    auto* list = window->findChild<QListView*>("listView");
    // The file system model reads the folder in the background, so the rows are counted again and
    // again until the expected number is there or QTest's default time is over.
    if (!list ||
        !QTest::qWaitFor([list, entries] { return list->model()->rowCount(list->rootIndex()) == entries; }))
        return nullptr;
    QCoreApplication::processEvents(); // the dialog sorts what it read on its next turn
    // Lays the items out now instead of on a later turn, so that visualRect gives true positions
    // to click on.
    list->doItemsLayout();
    return list;
}

// Ctrl toggles one entry and leaves the rest of the selection alone. The click goes to the
// viewport, whose coordinates visualRect uses.
void ctrlClick(QListView& list, const QString& name) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list.visualRect(entryNamed(list, name)).center());
}

QStringList listing(const QListView& list) {
    QStringList names;
    for (int row = 0; row < list.model()->rowCount(list.rootIndex()); ++row)
        names << list.model()->index(row, 0, list.rootIndex()).data().toString();
    return names;
}

} // namespace

// The dialog lists as the program lists views, whatever the locale: a folder chosen whole comes in
// that order, files picked one by one in the order they were picked.
TEST_F(FileUtilsTest, OpenFilesListsInViewNameOrderAndKeepsTheOrderOfPicking) {
    for (const char* name :
         {"10.png", "9.png", "1.png", "B.png", "a.png", "A.png", "view-10.jpg", "view-9.jpg"})
        touch(inFolder(name));
    ASSERT_TRUE(QDir(folder()).mkdir("sub"));
    // The folder comes first, numbers are ordered by value (9 before 10), and letters ignore case
    // except to settle a tie, where the capital goes first.
    const QStringList listed{"sub",   "1.png", "9.png",      "10.png",     "A.png",
                             "a.png", "B.png", "view-9.jpg", "view-10.jpg"};
    // Listed order would be 1, 10, B, so a result that was sorted again would be noticed.
    const QStringList picks{"B.png", "10.png", "1.png"};
    // A default-constructed QLocale is the current default, kept here to be restored at the end.
    const QLocale previous;
    // Plain C order puts B before a, while en_US does not; the list must be the same under both.
    for (const char* locale : {"C", "en_US"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(locale));
        QStringList shown;
        ModalHelper modal;
        modal.answer([&](QWidget* window) {
            // Nine entries: the eight files and the folder "sub".
            QListView* list = listedFolder(window, int(listed.size()));
            ASSERT_NE(list, nullptr);
            shown = listing(*list);
            list->setFocus();
            // Ctrl+A selects the folder as well, so the next click takes it out of the selection
            // again.
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            ctrlClick(*list, "sub"); // a folder chosen would be opened instead
            static_cast<QDialog*>(window)->accept();
        });
        // Queued for the second call of getOpenFiles below, which opens a new dialog with nothing
        // selected.
        modal.answer([&](QWidget* window) {
            QListView* list = listedFolder(window, int(listed.size()));
            ASSERT_NE(list, nullptr);
            for (const QString& name : picks)
                ctrlClick(*list, name);
            static_cast<QDialog*>(window)->accept();
        });
        QStringList whole;
        // Skips "sub", the first entry, which was deselected.
        for (const QString& name : listed.mid(1))
            whole << inFolder(name);
        EXPECT_EQ(FileUtils::getOpenFiles(nullptr, "Load Images", settingsFile(), KEY, IMAGES_FILTER), whole);
        // Filled while the first dialog was open, so it can be compared only after that call has
        // returned.
        EXPECT_EQ(shown, listed);
        QStringList picked;
        for (const QString& name : picks)
            picked << inFolder(name);
        EXPECT_EQ(FileUtils::getOpenFiles(nullptr, "Load Images", settingsFile(), KEY, IMAGES_FILTER),
                  picked);
        // The checks inside the two answers count only if both of them really ran.
        EXPECT_TRUE(modal.allAnswered());
    }
    // The default locale holds for the whole process and would otherwise reach later tests.
    QLocale::setDefault(previous);
}
