// The real program, driven through its actions by a script that runs inside its
// event loop; a picture of the whole screen is saved after every step.
#include "journey/journey.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/tessaloommain.h"
#include "data/projectdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdlib>

namespace {
void press(QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text().remove('&') == text)
            return button->click();
}

void closeDialog(QWidget* dialog) {
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
    else
        dialog->close();
}

void saveAs(QWidget* dialog, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files)
        return closeDialog(dialog);
    auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
    if (!edit)
        return closeDialog(dialog);
    edit->setText(path);
    static_cast<QDialog*>(files)->accept(); // the file dialog reads the typed name
}

TessaloomWindow* mainWindow(Journey& journey) { return qobject_cast<TessaloomWindow*>(journey.window()); }

QMenu* openFileMenu(Journey& journey) {
    auto* menu = journey.window()->findChild<QMenu*>("fileMenu");
    journey.window()->menuBar()->setActiveAction(menu->menuAction());
    return menu;
}

void closeMenus(Journey& journey) {
    journey.window()->findChild<QMenu*>("fileMenu")->hide();
    journey.window()->menuBar()->setActiveAction(nullptr);
}

void edit(Journey& journey, const char* width) { mainWindow(journey)->project()->print()->setWidth(width); }

QList<Journey::Step> lightSteps(const QString& projectFile) {
    return {
        [](Journey& j) { openFileMenu(j); },
        [](Journey& j) { j.shoot("start-light-file-menu"); closeMenus(j); },
        [](Journey& j) {
            j.whenModalShown("new-project-question", [](QWidget* box) { press(box, "Yes"); });
            j.trigger("newProjectAction");
        },
        [](Journey& j) { j.shoot("new-project"); },
        [projectFile](Journey& j) {
            edit(j, "8");
            j.whenModalShown("save-dialog", [projectFile](QWidget* dialog) { saveAs(dialog, projectFile); });
            j.trigger("saveProjectAction");
        },
        [](Journey& j) { j.shoot("saved"); },
        [](Journey& j) {
            QMenu* file = openFileMenu(j);
            auto* recent = j.window()->findChild<QMenu*>("recentFilesMenu");
            file->setActiveAction(recent->menuAction());
            recent->popup(file->actionGeometry(recent->menuAction()).topRight() + file->pos());
        },
        [](Journey& j) {
            j.shoot("recent-projects");
            auto* recent = j.window()->findChild<QMenu*>("recentFilesMenu");
            QAction* first = recent->actions().value(0);
            recent->hide();
            closeMenus(j);
            if (!first)
                return j.fail("no recent project");
            first->trigger();
        },
        [](Journey& j) { j.shoot("reopened"); },
        [](Journey& j) {
            j.whenModalShown("options", closeDialog);
            j.trigger("optionsAction");
        },
        [](Journey& j) {
            j.whenModalShown("about", closeDialog);
            j.trigger("aboutAction");
        },
        [](Journey& j) {
            edit(j, "9");
            j.whenModalShown("close-question", [](QWidget* box) { press(box, "No"); });
            j.window()->close();
        },
        [](Journey& j) { j.shoot("still-open"); },
        [](Journey& j) {
            j.whenModalShown("exit-question", [](QWidget* box) { press(box, "Yes"); });
            j.trigger("exitAction");
        },
    };
}

QList<Journey::Step> darkSteps() {
    return {
        [](Journey& j) { openFileMenu(j); },
        [](Journey& j) { j.shoot("start-dark-file-menu"); closeMenus(j); },
        [](Journey& j) { j.trigger("exitAction"); },
    };
}

// Starts the script once the main window is up.
void startJourney() {
    const QString phase = qEnvironmentVariable("TESSALOOM_JOURNEY");
    const QString folder = qEnvironmentVariable("TESSALOOM_JOURNEY_OUT");
    if (phase.isEmpty() || folder.isEmpty())
        return;
    const QList<Journey::Step> steps =
        phase == "dark" ? darkSteps() : lightSteps(qEnvironmentVariable("TESSALOOM_JOURNEY_PROJECT"));
    auto* journey = new Journey(folder + "/" + phase, steps);
    auto* wait = new QTimer(journey);
    QObject::connect(wait, &QTimer::timeout, journey, [journey, wait] {
        if (!journey->window())
            return;
        wait->stop();
        journey->begin();
    });
    wait->start(100);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startJourney)

int main(int argc, char** argv) { return TessaloomMain::execute(argc, argv); }
