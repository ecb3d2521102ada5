#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/fileutils.h"
#include "common/gui/recentfilesmenu.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/themeutils.h"

#include "common/statuscontroller.h"
#include "support/modalhelper.h"
#include "support/windowshot.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Pictures of the shared dialogs in both looks, for people to look at; see windowshot.h.
namespace {

struct Look {
    Theme theme;
    const char* name;
};

void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

Status report(const QString& message, std::uint8_t value) {
    Status status;
    status.setMessage(message);
    status.setValue(value);
    status.setState(Status::Running);
    return status;
}

class SharedDialogsScreenshotTest : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override {
        if (!WindowShot::enabled())
            GTEST_SKIP() << WindowShot::skipReason().toStdString();
        ThemeUtils::setTheme(GetParam().theme);
    }
    QString shotName(const QString& what) const { return what + "-" + GetParam().name; }
};

// Waits until the file dialog lists every entry of its folder, so that the picture shows them.
void waitForListing(QWidget* window, int entries) {
    auto* view = window->findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([view, entries] { return view->model()->rowCount(view->rootIndex()) >= entries; }));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Looks, SharedDialogsScreenshotTest,
                         ::testing::Values(Look{Dark, "dark"}, Look{Light, "light"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SharedDialogsScreenshotTest, ProgressDialogWithTwoBars) {
    auto* waiting = new AdvancedWaitingWidget;
    const auto primary = std::make_shared<StatusController>();
    const auto secondary = std::make_shared<StatusController>();
    waiting->setPrimaryStatusController(primary);
    waiting->setSecondaryStatusController(secondary);
    QPointer<SimpleDialog> dialog = new SimpleDialog(waiting, nullptr);
    dialog->setWindowTitle("Interlacing");
    primary->setStatus(report("Interlacing views: %p%", 40));
    secondary->setStatus(report("Strip 7 of 10: %p%", 70));
    EXPECT_FALSE(WindowShot::save(dialog, shotName("progress-dialog")).isEmpty());
    dialog->close();
}

TEST_P(SharedDialogsScreenshotTest, QuestionBox) {
    ModalHelper modal;
    QString written;
    modal.answer([&](QWidget* box) {
        written = WindowShot::save(box, shotName("question-box"));
        ModalHelper::clickButton(box, "No");
    });
    SimpleMessageBox::question(nullptr, "Confirm Save",
                               "The file \"print.png\" already exists.\nDo you want to replace it?",
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    EXPECT_FALSE(written.isEmpty());
}

TEST_P(SharedDialogsScreenshotTest, SaveDialogOverAProjectFolder) {
    QTemporaryDir root;
    const QDir folder(root.filePath("trip"));
    ASSERT_TRUE(folder.mkpath("views"));
    const QStringList files{"trip.tessaloom", "view-1.png", "view-2.jpg", "scan.tif", "notes.txt"};
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }
    const QString settings = root.filePath("settings.ini");
    QSettings(settings, QSettings::IniFormat).setValue("lastOpenDir", folder.path());

    ModalHelper modal;
    QString written;
    modal.answer([&](QWidget* dialog) {
        waitForListing(dialog, int(files.size()) + 1);
        written = WindowShot::save(dialog, shotName("save-dialog"));
        ModalHelper::closeWindow(dialog);
    });
    FileUtils::getSaveFile(nullptr, "Save Project", settings, "lastOpenDir", "All files (*)", "print.png");
    EXPECT_FALSE(written.isEmpty());
}

// The views of a folder listed with their numbers in order, all of them chosen.
TEST_P(SharedDialogsScreenshotTest, ViewsDialogOverNumberedViews) {
    QTemporaryDir root;
    const QDir folder(root.filePath("rig"));
    ASSERT_TRUE(folder.mkpath("."));
    QStringList files;
    for (int number = 1; number <= 12; ++number)
        files << QString("cam%1.png").arg(number);
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }
    const QString settings = root.filePath("settings.ini");
    QSettings(settings, QSettings::IniFormat).setValue("lastOpenDir", folder.path());

    ModalHelper modal;
    QString written;
    modal.answer([&](QWidget* dialog) {
        waitForListing(dialog, int(files.size()));
        QCoreApplication::processEvents(); // the listing settles on the next turn
        auto* view = dialog->findChild<QListView*>("listView");
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        written = WindowShot::save(dialog, shotName("views-dialog"));
        ModalHelper::closeWindow(dialog);
    });
    FileUtils::getOpenFiles(nullptr, "Select images", settings, "lastOpenDir",
                            "Images (*.jpg *.jpeg *.png *.tif *.tiff)");
    EXPECT_FALSE(written.isEmpty());
}

TEST_P(SharedDialogsScreenshotTest, CleanFolderChooser) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("exports/depth"));
    ASSERT_TRUE(QDir(root.path()).mkpath("exports/focus"));
    ModalHelper modal;
    QString written;
    modal.answer([&](QWidget* dialog) {
        waitForListing(dialog, 2);
        written = WindowShot::save(dialog, shotName("clean-folder-chooser"));
        ModalHelper::closeWindow(dialog);
    });
    FileUtils::getOpenFolder(nullptr, "Export", root.filePath("exports"),
                             FileUtils::createCleanFolderDialogCustomization("Export"));
    EXPECT_FALSE(written.isEmpty());
}

TEST_P(SharedDialogsScreenshotTest, RecentProjectsMenu) {
    QTemporaryDir root;
    const QString settings = root.filePath("settings.ini");
    QSettings(settings, QSettings::IniFormat)
        .setValue("recentFiles", QStringList{"/home/me/R&D.tessaloom", "/home/me/trip.tessaloom",
                                             "/home/me/portrait.tessaloom"});
    RecentFilesMenu menu(5, settings, "recentFiles");
    menu.setTitle("Recent projects");
    menu.popup(QPoint(20, 20));
    EXPECT_FALSE(WindowShot::save(&menu, shotName("recent-projects-menu")).isEmpty());
    menu.close();
}
