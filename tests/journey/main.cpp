// The real program, driven through its actions by a script that runs inside its
// event loop; a picture of the whole screen is saved after every step.
#include "journey/exitwatchdog.h"
#include "journey/heldpool.h"
#include "journey/journey.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/panels/videotabwidget.h"
#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/processsetup.h"
#include "tessaloom/windowed/tessaloomcommand.h"
#include "data/projectdata.h"
#include "data/filesdata.h"
#include "common/imageutils.h"
#include "render/qtdisplay.h"
#include "support/chartviews.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QThreadPool>
#include <QSlider>
#include <QTabWidget>
#include <QPointer>
#include <QPolygon>
#include <QTransform>
#include <QPainter>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
// Compares the whole label after taking out the '&' that marks a shortcut key, so "Yes" finds a
// button labelled "&Yes". Only the first match is clicked. When no button matches, nothing happens
// and the dialog stays up, so the text has to be the exact label.
void press(QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text().remove('&') == text)
            return button->click();
}

// A QDialog is rejected, which ends its exec() as a cancel would; any other window is just closed.
// saveAs() and chooseFiles() fall back on this when they get a window they cannot fill in, so that
// a modal window does not stay in the way.
void closeDialog(QWidget* dialog) {
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
    else
        dialog->close();
}

// Works through the name field inside Qt's own file dialog, found by the object name Qt gives it.
// A dialog without that field, or one that is no file dialog at all, is dismissed and nothing is
// saved; the caller notices only by the missing file.
void saveAs(QWidget* dialog, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files)
        return closeDialog(dialog);
    auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
    if (!edit)
        return closeDialog(dialog);
    edit->setText(path);
    // QFileDialog declares accept() protected while QDialog has it public, hence the cast. The
    // call is virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(files)->accept(); // the file dialog reads the typed name
}

// Gives null when the window is of another class or not there yet. The callers use the result
// unchecked, so it may only be called from steps, which start once the window exists.
TessaloomWindow* mainWindow(Journey& journey) { return qobject_cast<TessaloomWindow*>(journey.window()); }

// Making the entry active on the menu bar opens the menu without blocking, unlike exec(). The step
// can therefore return with the menu open, and the next step takes its picture. Pair it with
// closeMenus().
QMenu* openFileMenu(Journey& journey) {
    auto* menu = journey.window()->findChild<QMenu*>("fileMenu");
    journey.window()->menuBar()->setActiveAction(menu->menuAction());
    return menu;
}

// Undoes openFileMenu(): hides the menu, then clears the active entry so that the menu bar does
// not stay highlighted in later pictures.
void closeMenus(Journey& journey) {
    journey.window()->findChild<QMenu*>("fileMenu")->hide();
    journey.window()->menuBar()->setActiveAction(nullptr);
}

// Changes the print's width in the project itself, not through the panel field. The steps use it
// as a quick way to leave the project with an unsaved change.
void edit(Journey& journey, const char* width) { mainWindow(journey)->project()->print()->setWidth(width); }

// Four views of a ball in front of a striped wall, the ball shifted from view to view.
QStringList writeViews(const QString& folder) {
    // Creates missing parent folders too and succeeds when the folder is already there, so a
    // second run writes over the same names.
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        QImage image(960, 1200, QImage::Format_RGB32);
        image.fill(QColor(40, 48, 64));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stripe 40 pixels wide every 80. The remainder by 160 is 0 at x = 0, 160, 320 and 80 at
        // x = 80, 240, so light and blue stripes take turns.
        for (int x = 0; x < 960; x += 80)
            painter.fillRect(x, 0, 40, 1200, x % 160 ? QColor(70, 90, 120) : QColor(210, 200, 170));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 60, 40));
        // The centre moves through x = 420, 460, 500 and 540, one stripe width per view. With a
        // radius of 220 the ball reaches from 200 to 760 at most and is never cut off by the
        // 960-pixel frame.
        painter.drawEllipse(QPoint(420 + 40 * i, 640), 220, 220);
        painter.end();
        // Bare file names counted from 1, without the folder: chooseFiles() types them relative to
        // the dialog's folder. simulationSteps() builds the same paths by hand, so the pattern has
        // to change in both places.
        names << QStringLiteral("view-%1.png").arg(i + 1);
        image.save(folder + "/" + names.last());
    }
    return names;
}

// Picks several files at once by typing their names in quotes with a space between them, as in
// "view-1.png" "view-2.png", which is how Qt's file dialog reads a multiple choice. A window
// without the name field is dismissed and nothing gets loaded.
void chooseFiles(QWidget* dialog, const QString& folder, const QStringList& names) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    auto* edit = files ? files->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!edit)
        return closeDialog(dialog);
    // The names carry no path, so the dialog has to stand in their folder before it resolves them.
    files->setDirectory(folder);
    QStringList quoted;
    for (const QString& name : names)
        quoted << '"' + name + '"';
    edit->setText(quoted.join(' '));
    static_cast<QDialog*>(files)->accept();
}

// Types into a panel field as a user would, ending with Return.
void typeInto(Journey& journey, const char* field, const QString& text) {
    // Looks the field up by object name in the whole main window. A missing one fails the journey
    // instead of being passed over, since later steps rely on the value.
    auto* edit = journey.window()->findChild<QLineEdit*>(field);
    if (!edit)
        return journey.fail(QStringLiteral("no field ") + field);
    edit->setText(text);
    // setText() does not emit this signal, so it is sent by hand. Without it, code that waits for
    // the end of an edit would never see the new text.
    emit edit->editingFinished();
}

// Fills the pitch-test dialog as a user would, tabbing from field to field.
void fillPitchTest(QWidget* dialog, const char* width = "4") {
    // Only the width varies between callers, because the centimetre step needs one that is
    // refused. The other values are the same for the optical and the mechanical dialog.
    const std::pair<const char*, const char*> fields[] = {
        {"startPitchField", "58"},          {"endPitchField", "62"}, {"horizontalResolutionField", "300"},
        {"verticalResolutionField", "300"}, {"widthField", width},   {"heightField", "3"}};
    for (const auto& [name, text] : fields) {
        // A field the dialog does not have is skipped without failing, which lets one list serve
        // both pitch-test dialogs.
        if (auto* edit = dialog->findChild<QLineEdit*>(name)) {
            edit->setText(text);
            // setText() clears the modified flag, while typing would set it, so it is set again to
            // make the text count as the user's.
            edit->setModified(true);
            // QLineEdit ends an edit when focus leaves it by Tab; a focus change caused by a
            // window switch or a popup would not count. sendEvent() delivers at once, so each
            // field is dealt with before the next is filled.
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &leave);
        }
    }
}

// Waits for the progress dialog, shoots it and presses Cancel, or lets it end.
// A cancelled job is held back until Cancel is pressed.
void watchProgress(Journey& journey, const QString& name, bool cancel) {
    // Call this function before the job is triggered, so that the pool is already held when the
    // job arrives. The holder is shared because the connection stores a copy of the lambda, which
    // then keeps it alive until the timer is deleted. It is null when nothing is to be cancelled.
    auto held = cancel ? std::make_shared<HeldPool>(*QThreadPool::globalInstance()) : nullptr;
    auto* poll = new QTimer(&journey);
    QObject::connect(poll, &QTimer::timeout, &journey, [&journey, poll, name, cancel, held] {
        QWidget* modal = QApplication::activeModalWidget();
        // Other modal windows, such as the save dialog that comes first, are ignored: only one
        // titled "Interlacing" with at least one progress bar counts. Until then the timer looks
        // again every 20 ms.
        if (!modal || modal->windowTitle() != "Interlacing" || modal->findChildren<QProgressBar*>().isEmpty())
            return;
        // Deferred because the timer is running this very lambda. Deleting it here would destroy
        // the captured name and holder while they are still in use.
        poll->deleteLater();
        // At once: a small print is done within a second.
        journey.shoot(name);
        // Cancel is pressed before the pool is released. The other way round, a small job could
        // finish before it learns that it was cancelled, and the file checked in the next step
        // would exist.
        if (cancel)
            press(modal, "Cancel");
        if (held)
            held->release();
    });
    poll->start(20);
}

// New, four views, the panel in inches and then centimetres, Interlace with a
// field missing, once cancelled and once to the end.
QList<Journey::Step> imageTabSteps() {
    // The views are written while the list is being built, before any step runs. The steps only
    // capture the folder and the names.
    const QString folder = QDir::tempPath() + "/journey-views";
    const QStringList names = writeViews(folder);
    return {
        [](Journey& j) {
            // The answer is set up before the action is triggered, because an action that opens a
            // modal box may not return until the box is closed. Every step that expects a dialog
            // keeps this order.
            j.whenModalShown("image-new-project-question", [](QWidget* box) { press(box, "Yes"); });
            j.trigger("newProjectAction");
        },
        [folder, names](Journey& j) {
            j.whenModalShown("select-images",
                             [folder, names](QWidget* dialog) { chooseFiles(dialog, folder, names); });
            j.trigger("loadImagesAction");
        },
        [](Journey& j) { j.shoot("views-loaded"); },
        [](Journey& j) {
            // 8 by 10 inches has the same 4:5 shape as the 960 x 1200 views, and at 600 dots per
            // inch makes 4800 x 6000 dots.
            typeInto(j, "horizontalResolutionField", "600");
            typeInto(j, "verticalResolutionField", "600");
            typeInto(j, "widthField", "8");
            typeInto(j, "heightField", "10");
            typeInto(j, "marginWidthField", "0.4");
            j.shoot("panel-in-inches");
        },
        [](Journey& j) {
            // The setting stays on centimetres for the steps that follow, until the last step of
            // this list puts inches back. The 1.5 below is therefore typed in centimetres.
            SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, "cm");
            typeInto(j, "marginHeightField", "1.5");
            j.shoot("panel-in-centimetres");
        },
        [](Journey& j) {
            // 2 cm is 0.79 in, below the test's 1 in: the box names the limits in centimetres.
            j.whenModalShown("pitch-test-width-in-centimetres", [&j](QWidget* dialog) {
                fillPitchTest(dialog, "2");
                // Set up before Generate is pressed, since the refusal box opens from inside that
                // click, on top of the dialog. The handlers nest in the same order as the windows.
                j.whenModalShown("pitch-test-width-refused-in-centimetres", [&j, dialog](QWidget* box) {
                    auto* message = qobject_cast<QMessageBox*>(box);
                    // The limits are 1 and 100 inches turned into centimetres, 2.54 and 254. The
                    // text is compared whole, including the line break at its end, so a change of
                    // wording in the program has to be made here as well.
                    if (!message || message->text() != "Width must be between 2.54 and 254 cm.\n")
                        return j.fail("the refused width speaks no centimetres: " +
                                      (message ? message->text() : QString()));
                    press(box, "OK");
                    // The box was opened by the dialog's Generate click, which is still running.
                    // Closing the dialog is put off to the next turn of the event loop, when the
                    // box is done. With the dialog as context, the call is dropped if the dialog
                    // is gone by then.
                    QTimer::singleShot(0, dialog, [dialog] { closeDialog(dialog); });
                });
                press(dialog, "Generate");
            });
            j.trigger("mechanicalPitchTestAction");
        },
        [](Journey& j) {
            // No pitch has been typed into this project so far, so the program is expected to
            // answer with a box instead of a print. The next step supplies the pitch.
            j.whenModalShown("interlace-missing-pitch", [](QWidget* box) { press(box, "OK"); });
            j.trigger("interlaceAction");
        },
        [](Journey& j) {
            typeInto(j, "opticalPitchField", "60");
            j.window()->findChild<QSpinBox*>("rowsField")->setValue(2); // two copies: the two-bar dialog
            j.whenModalShown("interlace-save", [](QWidget* dialog) {
                saveAs(dialog, QDir::tempPath() + "/journey-cancelled.png");
            });
            // Armed together with the save dialog's answer. The two do not get in each other's
            // way, as this one waits for the "Interlacing" title.
            watchProgress(j, "interlace-cancelled", true);
            j.trigger("interlaceAction");
        },
        [](Journey& j) {
            // Checked one step after the cancel. A file at this path means the job went on to
            // write its result.
            if (QFile::exists(QDir::tempPath() + "/journey-cancelled.png"))
                return j.fail("a cancelled print was written");
            j.whenModalShown("interlace-save-again", [](QWidget* dialog) {
                saveAs(dialog, QDir::tempPath() + "/journey-print.png");
            });
            watchProgress(j, "interlace-running", false);
            j.trigger("interlaceAction");
        },
        [](Journey&) {},
        [](Journey&) {},
        [](Journey& j) {
            // The two empty steps before this one give the event loop turns in which the job can
            // end; the check itself does not wait.
            if (!QFile::exists(QDir::tempPath() + "/journey-print.png"))
                return j.fail("no print written");
            // Back to inches, because the lengths typed in all later steps, such as the 4 x 3
            // pitch tests, are meant in that unit.
            SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, "inch");
            j.shoot("interlaced");
        },
    };
}

// Waits past any progress dialog for a message box, shoots it and presses the button.
void answerMessageBox(Journey& journey, const QString& name, const QString& button) {
    auto* poll = new QTimer(&journey);
    QObject::connect(poll, &QTimer::timeout, &journey, [&journey, poll, name, button] {
        // A progress dialog is modal too but no QMessageBox, so the cast gives null for it and the
        // timer goes on looking.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->deleteLater();
        // The picture and the click come 300 ms after the box is first seen. The box is kept as a
        // plain pointer, so nothing else may close it in the meantime.
        QTimer::singleShot(300, &journey, [&journey, box, name, button] {
            journey.shoot(name);
            press(box, button);
        });
    });
    poll->start(50);
}

// No depth model here: the depth toggle says so on the preview, a precompute in its closing box.
QList<Journey::Step> depthSteps() {
    return {
        [](Journey& j) { j.trigger("depthViewToggleAction"); },
        [](Journey&) {},
        [](Journey& j) { j.shoot("depth-without-model"); },
        [](Journey& j) {
            // The poll is started before the action, as it has to run beside whatever the action
            // opens. It lets any progress dialog pass and answers only the closing box.
            answerMessageBox(j, "depth-precompute-summary", "OK");
            j.trigger("depthPrecomputeAction");
        },
        [](Journey&) {},
        [](Journey&) {},
        [](Journey& j) {
            // Leaves the depth view, so that the steps after this list start from the ordinary
            // preview.
            j.trigger("originalViewAction");
            j.shoot("depth-back-to-normal");
        },
    };
}

// Set when the live view reports its render complete; cleared before each new scene.
std::shared_ptr<bool> liveRenderDone(Journey& journey) {
    // Created and connected on the first call only; later calls return the same flag, which lives
    // as long as the process. The display has to exist by the first call. A connection per call
    // would add another listener with every render.
    static std::shared_ptr<bool> done;
    if (!done) {
        done = std::make_shared<bool>(false);
        auto* display = journey.window()->findChild<QtDisplay*>("simulationDisplay");
        // The flag latches: after 40, 100, 0 it is still true, so a poll that comes late does not
        // miss the end. Only renderLive() clears it. The display is the context object, so the
        // connection ends with it.
        QObject::connect(display->statusController().get(), &StatusController::status, display,
                         [flag = done](const Status& status) { *flag = *flag || status.getValue() == 100; });
    }
    return done;
}

// Starts a live render (or a camera move) and holds the journey until it is complete.
void renderLive(Journey& journey, const std::function<void()>& start) {
    std::shared_ptr<bool> done = liveRenderDone(journey);
    *done = false;
    // The flag is cleared first and the render started second. In the other order, a render that
    // ends quickly would have its completion wiped out and the journey would wait for a report
    // that has already come.
    start();
    // The wait applies to the step after this one. Callers make renderLive() their last call and
    // take the picture at the start of the next step.
    journey.holdUntil([done] { return *done; });
}

void holdForJobs(Journey& journey) {
    // The job count alone would not do: it can be zero while the settings or save dialog is still
    // open and the job has yet to start. Both conditions have to hold at the same moment.
    journey.holdUntil(
        [] { return RunningJobs::instance().count() == 0 && !QApplication::activeModalWidget(); });
}

// Shoots the first modal window of that title once it is up, then lets answer close it.
void whenTitled(Journey& journey, const QString& title, const QString& name,
                const std::function<void(QWidget*)>& answer) {
    // Unlike a wait for just the next modal window, matching the title lets several of these be
    // armed at once, each for its own window. The title must match in full, and a poll whose
    // window never comes keeps running.
    auto* poll = new QTimer(&journey);
    QObject::connect(poll, &QTimer::timeout, &journey, [&journey, poll, title, name, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->windowTitle() != title)
            return;
        // Retires the poll at its first match, so a later window with the same title is left for a
        // new call. The captures stay valid until this lambda returns.
        poll->deleteLater();
        journey.shoot(name);
        answer(modal);
    });
    poll->start(20);
}

// Null when the window has no such tab. The callers do not check, so it belongs in steps that know
// the main window is up.
VideoTabWidget* videoTab(Journey& journey) {
    return journey.window()->findChild<VideoTabWidget*>("videoTab");
}

// A PNG sequence whose progress window gets Escape once its third frame is written: the job
// stops there, in the frame under way, and nothing is loaded.
void escapeVideoAfterThreeFrames(Journey& journey, const QString& file) {
    // A sequence puts each frame in its own file, so the progress of the job can be followed on
    // disk.
    mainWindow(journey)->project()->simulation()->simulationVideo()->setFormat(VideoFormat::PNG_SEQUENCE);
    // The placeholder stands for the three-digit frame number: ".../Escaped_[###]" becomes
    // ".../Escaped_003.png". replace() changes the string in place, hence the copy.
    const QString third = QString(file).replace("[###]", "003") + ".png";
    journey.whenModalShown("video-escape-dialog", [&journey, file, third](QWidget* dialog) {
        whenTitled(journey, "Generate video", "video-escape-save",
                   [file](QWidget* files) { saveAs(files, file); });
        auto* poll = new QTimer(&journey);
        QObject::connect(poll, &QTimer::timeout, &journey, [&journey, poll, third] {
            QWidget* progress = QApplication::activeModalWidget();
            // Needs both the progress window and the third file. The file alone says nothing about
            // a window that could take the key, and the window alone is there before any frame is
            // done.
            if (!progress || progress->windowTitle() != "Generating video" || !QFile::exists(third))
                return;
            poll->deleteLater();
            journey.shoot("video-escape-progress");
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Goes to the widget with the focus, as a real key press would, and from there up
            // through its parents if it is not handled. The window itself is used when nothing in
            // it has the focus. sendEvent() returns after delivery, so the event can live on the
            // stack.
            QApplication::sendEvent(progress->focusWidget() ? progress->focusWidget() : progress, &escape);
        });
        poll->start(20);
        press(dialog, "Generate");
    });
    journey.trigger("simulationVideoAction");
    // Holds the next step until the job has ended and its window is gone; that step then counts
    // the files.
    holdForJobs(journey);
}

// The live simulation of the interlaced print both ways, the camera moved and reset, a
// screenshot and an anaglyph, a PNG-sequence video read back into the Video tab, a second
// sequence beside it in both splits, and a file the tab cannot read.
QList<Journey::Step> simulationSteps() {
    // The same folder startJourney() gives the Journey when the phase is called "light", so the
    // copied screenshots lie with that phase's pictures.
    const QString out = qEnvironmentVariable("TESSALOOM_JOURNEY_OUT") + "/light";
    const QString videoFolder = QDir::tempPath() + "/journey-video";
    QDir().mkpath(videoFolder);
    // Shared between two steps: the one before the escape writes it and the one after compares. A
    // local in either lambda would be gone by then.
    auto shown = std::make_shared<std::size_t>(); // frames in the Video tab before the escaped video
    return {
        [](Journey& j) {
            SessionSettings& settings = *SessionSettings::instance();
            // Set before the first simulation. Nothing in this script sets these back, so they
            // also apply to the colour print simulated at the end.
            settings.setValue(SessionProperties::Options::ONLINE_SAMPLES, 8);
            settings.setValue(SessionProperties::Options::OFFLINE_SAMPLES, 6);
            settings.setValue(SessionProperties::Options::DENOISER_ENABLED, true);
            typeInto(j, "interlacingDistanceField", "20");
            typeInto(j, "angleOfViewField", "30");
            renderLive(j, [&j] { j.trigger("simulateAction"); });
        },
        [](Journey& j) {
            // Each of these steps first takes the picture of the render the step before started,
            // then changes something and renders again. The picture's name therefore belongs to
            // the previous step's settings.
            j.shoot("simulation-vertical");
            mainWindow(j)->project()->print()->setLensOrientation(LensOrientationData::HORIZONTAL);
            renderLive(j, [&j] { j.trigger("simulateAction"); });
        },
        [](Journey& j) {
            j.shoot("simulation-horizontal");
            // Back to vertical lenses, so that the camera moves, screenshots and videos below show
            // the print as it was at first.
            mainWindow(j)->project()->print()->setLensOrientation(LensOrientationData::VERTICAL);
            renderLive(j, [&j] { j.trigger("simulateAction"); });
        },
        [](Journey& j) {
            renderLive(j, [&j] {
                // Scrolls the view's first scroll bar, in the order Qt lists the children; first()
                // requires that there is at least one. The two zooms follow in the same call, so
                // the flag is cleared once for all three moves.
                j.window()
                    ->findChild<QWidget*>("simulationView")
                    ->findChildren<QScrollBar*>()
                    .first()
                    ->setValue(10);
                j.trigger("simulationZoomInAction");
                j.trigger("simulationZoomInAction");
            });
        },
        [](Journey& j) {
            j.shoot("simulation-turned-and-zoomed");
            renderLive(j, [&j] { j.trigger("resetSimulationAction"); });
        },
        [](Journey& j) { j.shoot("simulation-reset"); },
        [out](Journey& j) {
            // The size and the kind of picture are set in the project before the dialog opens, so
            // the script only has to press Generate there.
            auto screenshot = mainWindow(j)->project()->simulation()->screenshot();
            screenshot->setSize(SizeData("800", "600"));
            screenshot->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
            j.whenModalShown("screenshot-dialog", [&j](QWidget* dialog) {
                // The save dialog's answer is armed before Generate is pressed, because the save
                // dialog opens as a result of that click.
                whenTitled(j, "Generate screenshot", "screenshot-save", [](QWidget* files) {
                    saveAs(files, QDir::tempPath() + "/journey-screenshot.png");
                });
                press(dialog, "Generate");
            });
            j.trigger("screenshotAction");
            holdForJobs(j);
        },
        [out](Journey& j) {
            // QFile::copy() does not overwrite. It gives false when the screenshot is missing, and
            // also when a file of that name already lies in the output folder.
            if (!QFile::copy(QDir::tempPath() + "/journey-screenshot.png", out + "/screenshot-single.png"))
                return j.fail("no screenshot written");
            // Only the kind changes. The 800 x 600 set in the step before still holds, so the two
            // pictures can be compared.
            mainWindow(j)->project()->simulation()->screenshot()->setRenderingType(
                ImageRenderingType::COLOR_ANAGLYPH);
            j.whenModalShown("screenshot-anaglyph-dialog", [&j](QWidget* dialog) {
                whenTitled(j, "Generate screenshot", "screenshot-anaglyph-save",
                           [](QWidget* files) { saveAs(files, QDir::tempPath() + "/journey-anaglyph.png"); });
                press(dialog, "Generate");
            });
            j.trigger("screenshotAction");
            holdForJobs(j);
        },
        [out, videoFolder](Journey& j) {
            if (!QFile::copy(QDir::tempPath() + "/journey-anaglyph.png", out + "/screenshot-anaglyph.png"))
                return j.fail("no anaglyph written");
            auto video = mainWindow(j)->project()->simulation()->simulationVideo();
            video->setFormat(VideoFormat::PNG_SEQUENCE);
            video->setResolution(VideoResolution::RES_360P);
            j.whenModalShown("video-dialog", [&j, videoFolder](QWidget* dialog) {
                // Both polls are armed side by side before the job starts. "Generate video" and
                // "Generating video" are compared in full, so neither takes the other's window.
                whenTitled(j, "Generate video", "video-save",
                           [videoFolder](QWidget* files) { saveAs(files, videoFolder + "/Video_[###]"); });
                // The empty answer leaves the progress window alone after its picture, so this job
                // runs to its end.
                whenTitled(j, "Generating video", "video-progress", [](QWidget*) {});
                press(dialog, "Generate");
            });
            j.trigger("simulationVideoAction");
            // Waits for frames in the tab, not just for the end of the job, since loading them is
            // what the next step depends on. The first sequence was empty until now, so any frame
            // in it comes from this video.
            j.holdUntil(
                [&j] { return !videoTab(j)->frames1().empty() && RunningJobs::instance().count() == 0; });
        },
        [](Journey& j) {
            // Nothing in the script selects the tab; the program has to bring it forward once the
            // video is loaded.
            if (j.window()->findChild<QTabWidget*>("tabWidget")->currentWidget() != videoTab(j))
                return j.fail("the video did not come to the front");
            j.shoot("video-loaded");
            QStringList views;
            for (int i = 1; i <= 4; ++i)
                views << QDir::tempPath() + QStringLiteral("/journey-views/view-%1.png").arg(i);
            // The first argument chooses the sequence: 2 fills the one read through frames2(). The
            // paths are those of the four views written for the image tab.
            videoTab(j)->loadFiles(2, views);
            // Four frames alone could be reached while the tab is still at work, so it must also
            // report that it is no longer busy.
            j.holdUntil([&j] { return videoTab(j)->frames2().size() == 4 && !videoTab(j)->isBusy(); });
        },
        [](Journey& j) {
            videoTab(j)->verticalSplitAction()->trigger();
            videoTab(j)->frameSlider()->setValue(3);
        },
        [](Journey& j) {
            j.shoot("video-vertical-split");
            videoTab(j)->horizontalSplitAction()->trigger();
        },
        [](Journey& j) {
            j.shoot("video-horizontal-split");
            // Plain text under a PNG name. The tab has to say that it cannot read the file, and
            // the picture in the next step shows what it displays afterwards.
            QFile broken(QDir::tempPath() + "/journey-broken.png");
            if (broken.open(QIODevice::WriteOnly))
                broken.write("no picture");
            // Closed before loading, so that the bytes are on disk and not still in the file's
            // write buffer.
            broken.close();
            whenTitled(j, "Load Error", "video-load-error", [](QWidget* box) { press(box, "OK"); });
            videoTab(j)->loadFiles(2, {broken.fileName()});
            j.holdUntil([&j] { return !videoTab(j)->isBusy() && !QApplication::activeModalWidget(); });
        },
        [videoFolder, shown](Journey& j) {
            j.shoot("video-after-error");
            *shown = videoTab(j)->frames1().size();
            escapeVideoAfterThreeFrames(j, videoFolder + "/Escaped_[###]");
        },
        [videoFolder, shown](Journey& j) {
            // holdForJobs() has already waited for the window to go, so this states the outcome
            // the rest of the step builds on.
            if (QApplication::activeModalWidget())
                return j.fail("the progress window stayed up after Escape");
            const QStringList written = QDir(videoFolder).entryList({"Escaped_*.png"}, QDir::Files);
            // The fourth only when it was done before Escape came through.
            if (written.size() < 3 || written.size() > 4)
                return j.fail(QStringLiteral("the escaped video wrote %1 frames").arg(written.size()));
            // A finished sequence is loaded into frames1(), as the step with the full video shows.
            // An unchanged number of frames means the cancelled one was not.
            if (videoTab(j)->frames1().size() != *shown)
                return j.fail("the escaped video was loaded");
            j.shoot("video-after-escape");
        },
    };
}

// Both pitch tests and a quilt of the four views, each written into the pictures' folder.
QList<Journey::Step> toolSteps() {
    // The top output folder, not the "light" folder inside it that simulationSteps() uses.
    const QString out = qEnvironmentVariable("TESSALOOM_JOURNEY_OUT");
    QList<Journey::Step> steps;
    // The kind builds everything else: "optical" gives the file optical-pitch-test.png and the
    // action opticalPitchTestAction. Each kind adds three steps: run, an empty one that gives the
    // job time, and check.
    for (const char* kind : {"optical", "mechanical"}) {
        const QString name = QString::fromLatin1(kind);
        const QString file = out + "/" + name + "-pitch-test.png";
        // Captured by value, because the steps run long after the loop and its variables are gone.
        steps << [name, file](Journey& j) {
            j.whenModalShown(name + "-pitch-test", [&j, name, file](QWidget* dialog) {
                // Uses the default width of 4, in inches again by now and so within the 1 to 100
                // the program accepts.
                fillPitchTest(dialog);
                j.whenModalShown(name + "-pitch-test-save", [file](QWidget* files) { saveAs(files, file); });
                press(dialog, "Generate");
            });
            j.trigger(name + "PitchTestAction");
        } << [](Journey&) {
        } << [file](Journey& j) {
            if (!QFile::exists(file))
                j.fail("no pitch test written: " + file);
        };
    }
    const QString quilt = out + "/quilt.png";
    steps << [quilt](Journey& j) {
        if (auto* strip = j.window()->findChild<QAbstractItemView*>("thumbListView"))
            strip->clearSelection(); // every enabled view
        // Two handlers inside one another, for the settings and for the file name; the inner one
        // is armed before the click that opens its dialog.
        j.whenModalShown("quilt-dialog", [&j, quilt](QWidget* dialog) {
            j.whenModalShown("quilt-save", [quilt](QWidget* files) { saveAs(files, quilt); });
            press(dialog, "Generate");
        });
        j.trigger("quiltAction");
    } << [](Journey&) {
    } << [quilt](Journey& j) {
        if (!QFile::exists(quilt))
            j.fail("no quilt written");
        j.shoot("tools-done");
    };
    return steps;
}

// Two 12000 x 8000 views, as TIFF and as PNG: pictures above the 256 MB that
// Qt's readers allow, each named in large letters.
QStringList writeLargeViews(const QString& folder) {
    QDir().mkpath(folder);
    // At 4 bytes a pixel this takes 384,000,000 bytes, about 366 MB. The one image is filled anew
    // for each format, so only one buffer of that size exists at a time.
    QImage image(12000, 8000, QImage::Format_RGB32);
    QStringList names;
    for (const char* format : {"TIFF", "PNG"}) {
        image.fill(QColor(30, 60, 50));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int x = 0; x < 12000; x += 1000)
            painter.fillRect(x, 0, 500, 8000, QColor(60, 110, 90));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 180, 40));
        // The ball sits at x = 4000 in the TIFF and at 8000 in the PNG, so the two views can be
        // told apart and differ in the anaglyph.
        painter.drawEllipse(QPoint(format[0] == 'T' ? 4000 : 8000, 3000), 1800, 1800);
        painter.setPen(QColor(250, 250, 250));
        QFont font;
        font.setPixelSize(1200);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 5400, 12000, 2000), Qt::AlignCenter,
                         QStringLiteral("12000 x 8000 %1").arg(format));
        painter.end();
        names << QStringLiteral("large.%1").arg(format[0] == 'T' ? "tif" : "png");
        // The format is named outright, so it does not depend on the suffix. largeViewSteps()
        // types the resulting names, large.tif and large.png, by hand.
        image.save(folder + "/" + names.last(), format);
    }
    return names;
}

// The anaglyph strip in colour mode with those two views picked; null, and the
// journey failed, when the window has no strip.
AnaglyphImagePreviewWidget* showColourAnaglyph(Journey& journey, int left, int right) {
    // Switches to the anaglyph view before looking for its widgets. The rows passed in count from
    // 0, in the order in which the views were loaded.
    journey.trigger("anaglyphViewAction");
    auto* preview = journey.window()->findChild<AnaglyphImagePreviewWidget*>("anaglyphPreview");
    auto* anaglyphs = journey.window()->findChild<AnaglyphListView*>("anaglyphListView");
    // The list needs a model as well, because the indexes below come from it.
    if (!preview || !anaglyphs || !anaglyphs->model()) {
        journey.fail("no anaglyph strip");
        return nullptr;
    }
    preview->setAnaglyphPreviewMode(COLORED);
    anaglyphs->setLeftIndex(anaglyphs->model()->index(left, 0));
    anaglyphs->setRightIndex(anaglyphs->model()->index(right, 0));
    return preview;
}

bool largeViewsShown(Journey& journey) {
    // The count is checked first because all_of() is true for an empty list: without it, the wait
    // would end before any file had been loaded.
    const auto files = mainWindow(journey)->project()->print()->image()->files();
    if (files->size() != 2)
        return false;
    return std::ranges::all_of(*files, [](const auto& file) { return file->isThumbnailGenerated(); });
}

// A new project of the two large views: their thumbnails in the strip and each one's page.
QList<Journey::Step> largeViewSteps() {
    const QString folder = QDir::tempPath() + "/journey-large";
    return {
        [folder](Journey& j) {
            // Written when the step runs, unlike the four small views, which are made while the
            // list is built at startup.
            writeLargeViews(folder);
            j.whenModalShown("large-new-project-question", [](QWidget* box) { press(box, "Yes"); });
            j.trigger("newProjectAction");
            // Holds the next step until the question is answered and closed, so that its own
            // dialog handler meets the file dialog and not this box.
            j.holdUntil([] { return !QApplication::activeModalWidget(); });
        },
        [folder](Journey& j) {
            j.whenModalShown("select-large-images", [folder](QWidget* dialog) {
                chooseFiles(dialog, folder, {"large.tif", "large.png"});
            });
            j.trigger("loadImagesAction");
            j.holdUntil([&j] { return largeViewsShown(j); });
        },
        [](Journey& j) {
            const auto files = mainWindow(j)->project()->print()->image()->files();
            // A generated thumbnail only means that the attempt is over; the unreadable files in
            // oddViewSteps() reach that state too. Decoding both pictures proves that the large
            // views were really read.
            for (const auto& file : *files)
                if (ImageUtils::blobToImage(file->thumbnail()).isNull() ||
                    ImageUtils::blobToImage(file->image()).isNull())
                    return j.fail("a large view has no thumbnail or preview: " + file->filePath());
            // The video steps brought the Video tab to the front, so the first tab has to be
            // selected again for the pictures that follow.
            j.window()->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(0);
            // 12 x 8 has the same 3:2 shape as the 12000 x 8000 views.
            typeInto(j, "widthField", "12");
            typeInto(j, "heightField", "8");
        },
        [](Journey& j) {
            j.shoot("large-views-tiff");
            auto* strip = j.window()->findChild<QAbstractItemView*>("thumbListView");
            if (!strip || !strip->model())
                return j.fail("no strip");
            // Row 1 is the PNG, the second name typed into the file dialog. Its page appears in
            // the next step's picture.
            strip->setCurrentIndex(strip->model()->index(1, 0));
        },
        [](Journey& j) {
            j.shoot("large-views-png");
            j.trigger("anaglyphViewAction");
            // The TIFF to the left eye, the PNG to the right.
            auto* anaglyphs = j.window()->findChild<AnaglyphListView*>("anaglyphListView");
            if (!anaglyphs || !anaglyphs->model())
                return j.fail("no anaglyph strip");
            anaglyphs->setLeftIndex(anaglyphs->model()->index(0, 0));
            anaglyphs->setRightIndex(anaglyphs->model()->index(1, 0));
        },
        [](Journey& j) {
            j.shoot("large-views-anaglyph");
            // Returns to the single view, so that the next project does not start in the anaglyph.
            j.trigger("singleViewAction");
        },
    };
}

// A camera's portrait photograph: stored on its side, its EXIF Orientation
// (6) telling viewers to turn it a quarter clockwise. Then a JPEG cut in half
// and a drawing under a PNG name, which no view reader may decode.
QStringList writeOddViews(const QString& folder) {
    QDir().mkpath(folder);
    QImage upright(600, 900, QImage::Format_RGB32);
    upright.fill(QColor(40, 70, 120));
    QPainter painter(&upright);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 200, 60));
    // The triangle points up and the text is written upright, so a wrong turn shows at a glance in
    // the pictures.
    painter.drawPolygon(QPolygon({QPoint(300, 60), QPoint(520, 400), QPoint(80, 400)}));
    painter.setPen(QColor(250, 250, 250));
    QFont font;
    font.setPixelSize(110);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 480, 600, 300), Qt::AlignCenter, QStringLiteral("UP\nportrait"));
    painter.end();
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A quarter turn to the left makes the 600 x 900 picture 900 x 600 in the file.
        // Orientation 6 has the reader turn it a quarter to the right, which gives 600 x 900
        // again.
        upright.transformed(QTransform().rotate(-90)).save(&buffer, "JPG", 90);
    }
    // APP1: "Exif", a big-endian TIFF header and one entry, Orientation = 6.
    const QByteArray exif("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    QByteArray app1("\xFF\xE1", 2);
    // The segment's length is two bytes, high byte first, and counts itself but not the marker: 32
    // bytes of data plus 2 give 34, written as 0x00 0x22.
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder + "/" + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    // The first two bytes are the JPEG's start marker. The new segment goes directly behind it,
    // ahead of everything the writer produced, and the rest of the file follows unchanged.
    write("portrait.jpg", jpeg.left(2) + app1 + jpeg.mid(2));
    // The file starts as a proper JPEG and breaks off half way, so it is recognised by its
    // beginning but has no complete picture.
    write("damaged.jpg", jpeg.left(jpeg.size() / 2));
    write("drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                         "<rect width=\"64\" height=\"64\" fill=\"red\"/></svg>");
    // A wide view of another size and shape, for the anaglyph beside the portrait.
    QImage wide(900, 400, QImage::Format_RGB32);
    wide.fill(QColor(230, 230, 230));
    QPainter widePainter(&wide);
    widePainter.setPen(Qt::NoPen);
    widePainter.setBrush(QColor(20, 20, 20));
    widePainter.drawEllipse(QPoint(560, 200), 150, 150);
    widePainter.end();
    wide.save(folder + "/wide.png");
    // The order fixes the rows oddViewSteps() uses: 0 the portrait, 1 and 2 the two unreadable
    // files, 3 the wide view.
    return {"portrait.jpg", "damaged.jpg", "drawing.png", "wide.png"};
}

// All four files have to be finished, the two unreadable ones included; a failed read must set the
// flag too, or the wait would never end. The count keeps an empty list from passing.
bool oddViewsShown(Journey& journey) {
    const auto files = mainWindow(journey)->project()->print()->image()->files();
    return files->size() == 4 &&
           std::ranges::all_of(*files, [](const auto& file) { return file->isThumbnailGenerated(); });
}

// The portrait stands upright in the strip and its page; the two files that
// give no picture show the error picture, whose tip says why. Then the anaglyph
// of the portrait and a wide view of another size: the wide one is stretched
// onto the portrait's frame, so both show.
QList<Journey::Step> oddViewSteps() {
    const QString folder = QDir::tempPath() + "/journey-odd";
    return {
        [folder](Journey& j) {
            writeOddViews(folder);
            j.whenModalShown("odd-new-project-question", [](QWidget* box) { press(box, "Yes"); });
            j.trigger("newProjectAction");
            j.holdUntil([] { return !QApplication::activeModalWidget(); });
        },
        [folder](Journey& j) {
            j.whenModalShown("select-odd-images", [folder](QWidget* dialog) {
                chooseFiles(dialog, folder, {"portrait.jpg", "damaged.jpg", "drawing.png", "wide.png"});
            });
            j.trigger("loadImagesAction");
            j.holdUntil([&j] { return oddViewsShown(j); });
        },
        [](Journey& j) {
            const auto files = mainWindow(j)->project()->print()->image()->files();
            const QImage preview = ImageUtils::blobToImage(files->item(0)->image());
            // Had the orientation been ignored, the preview would be wider than high. An empty
            // picture fails here as well, since 0 >= 0.
            if (preview.width() >= preview.height())
                return j.fail("the portrait view is not upright");
            // Rows 1 and 2 are the damaged JPEG and the drawing. Each must carry a reason, which
            // the tip in the next step displays.
            for (int row = 1; row < 3; ++row)
                if (!files->item(row)->readError().startsWith("Cannot read view "))
                    return j.fail("no reason for " + files->item(row)->filePath());
            auto* strip = j.window()->findChild<QAbstractItemView*>("thumbListView");
            if (!strip || !strip->model())
                return j.fail("no strip");
            strip->setCurrentIndex(strip->model()->index(0, 0));
            // A portrait page, for the portrait view.
            typeInto(j, "widthField", "4");
            typeInto(j, "heightField", "6");
        },
        [](Journey& j) {
            j.shoot("odd-views-portrait-upright");
            auto* strip = j.window()->findChild<QAbstractItemView*>("thumbListView");
            const QRect item = strip->visualRect(strip->model()->index(2, 0));
            // The tip is asked for directly, without moving the mouse. It goes to the viewport,
            // since visualRect() is in its coordinates and item views handle their mouse and help
            // events there; the global position places the tip on the screen.
            QHelpEvent help(QEvent::ToolTip, item.center(), strip->viewport()->mapToGlobal(item.center()));
            QApplication::sendEvent(strip->viewport(), &help);
        },
        [](Journey& j) {
            j.shoot("odd-views-error-tip");
            // Put away after its picture, so that the tip does not cover the next one.
            QToolTip::hideText();
            // Red from the portrait, green and blue from the wide view.
            AnaglyphImagePreviewWidget* preview = showColourAnaglyph(j, 0, 3);
            if (!preview)
                return;
            // The anaglyph is made in the background, so the next picture waits until the preview
            // reports that it is done.
            j.holdUntil([preview] { return !preview->isGenerating(); });
        },
        [](Journey& j) {
            j.shoot("odd-views-anaglyph-of-two-sizes");
            j.trigger("singleViewAction");
        },
    };
}

// The colour chart as a camera or an editor would tag it: Adobe RGB, press
// CMYK, Display P3 and 16-bit ProPhoto, and the sRGB chart untagged. Shown
// rightly they all look alike.
const ChartViews::View ColourViews[] = {
    {"adobe-rgb.jpg", ChartViews::Profile::AdobeRgb, 8},
    {"cmyk.jpg", ChartViews::Profile::Cmyk, 8},
    {"display-p3.png", ChartViews::Profile::DisplayP3, 8},
    {"prophoto-16-bit.tif", ChartViews::Profile::ProPhoto, 16},
    {"untagged-srgb.png", ChartViews::Profile::None, 8},
};
// The side of one patch in pixels. The writer and the check of the previews both compute the patch
// centres from it, so they have to use the same value.
constexpr int ColourPatchSide = 60;

// In the order of the table, which is also the order of the rows in the strip: colourSteps()
// relies on 0 being Adobe RGB, 1 CMYK and 4 the untagged chart.
QStringList colourViewNames() {
    QStringList names;
    for (const ChartViews::View& view : ColourViews)
        names << QString::fromLatin1(view.name);
    return names;
}

void writeColourViews(Journey& journey, const QString& folder) {
    QDir().mkpath(folder);
    for (const ChartViews::View& view : ColourViews)
        if (!ChartViews::write(folder + "/" + view.name, view, ColourPatchSide))
            return journey.fail(QStringLiteral("cannot write the colour view ") + view.name);
}

bool colourViewsShown(Journey& journey) {
    const auto files = mainWindow(journey)->project()->print()->image()->files();
    // Compares with the length of the table, so a view added there is waited for without a change
    // here.
    return files->size() == int(std::size(ColourViews)) &&
           std::ranges::all_of(*files, [](const auto& file) { return file->isThumbnailGenerated(); });
}

// Each view's preview shows what its file does through its profile.
void checkColourPreviews(Journey& journey) {
    for (const auto& file : *mainWindow(journey)->project()->print()->image()->files()) {
        const QImage preview = ImageUtils::blobToImage(file->image());
        // Samples the preview at the patch centres scaled to its size, and the file at its
        // full-size centres through its own profile. The largest difference over the patches
        // counts, so a single wrong colour is enough to fail. The limit is 3.0: 2.9 passes and 3.1
        // does not.
        const double off = ChartViews::largestDeltaE(
            ChartViews::labsOf(preview, ChartViews::centresIn(preview.size(), ColourPatchSide)),
            ColourCharts::labsAt(file->filePath(), ColourCharts::patchCentres(ColourPatchSide)));
        if (off > 3.0)
            return journey.fail(
                QStringLiteral("the preview of %1 is off its colours by %2").arg(file->fileName()).arg(off));
    }
}

void selectView(Journey& journey, int row) {
    auto* strip = journey.window()->findChild<QAbstractItemView*>("thumbListView");
    if (!strip || !strip->model())
        return journey.fail("no strip");
    // Makes the row current as a click would; the page for it is photographed by the next step.
    strip->setCurrentIndex(strip->model()->index(row, 0));
}

// A new project of the tagged views beside the untagged chart: the strip and
// the previews, a colour anaglyph of a tagged and the untagged view, then
// their print, interlaced and simulated.
QList<Journey::Step> colourSteps() {
    const QString folder = QDir::tempPath() + "/journey-colours";
    const QString print = QDir::tempPath() + "/journey-colour-print.png";
    return {
        [folder](Journey& j) {
            writeColourViews(j, folder);
            j.whenModalShown("colour-new-project-question", [](QWidget* box) { press(box, "Yes"); });
            j.trigger("newProjectAction");
            j.holdUntil([] { return !QApplication::activeModalWidget(); });
        },
        [folder](Journey& j) {
            j.whenModalShown("select-colour-images",
                             [folder](QWidget* dialog) { chooseFiles(dialog, folder, colourViewNames()); });
            j.trigger("loadImagesAction");
            j.holdUntil([&j] { return colourViewsShown(j); });
        },
        [](Journey& j) {
            // Checked before any picture is taken, so wrong preview colours are reported by number
            // and not only seen on the screen.
            checkColourPreviews(j);
            j.window()->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(0);
            // Everything the print needs is typed again, as this is a new project. 8 x 6 inches at
            // 300 dots per inch gives 2400 x 1800 dots, with no margin around them.
            typeInto(j, "horizontalResolutionField", "300");
            typeInto(j, "verticalResolutionField", "300");
            typeInto(j, "widthField", "8");
            typeInto(j, "heightField", "6");
            typeInto(j, "marginWidthField", "0");
            typeInto(j, "marginHeightField", "0");
            selectView(j, 0);
        },
        [](Journey& j) {
            j.shoot("colour-views-adobe-rgb");
            selectView(j, 1);
        },
        [](Journey& j) {
            j.shoot("colour-views-cmyk");
            selectView(j, 4);
        },
        [](Journey& j) {
            j.shoot("colour-views-untagged");
            // Red from the Adobe RGB view, green and blue from the untagged one.
            showColourAnaglyph(j, 0, 4);
        },
        [print](Journey& j) {
            j.shoot("colour-anaglyph-adobe-rgb-and-untagged");
            j.trigger("singleViewAction");
            // Without a pitch the program would answer with a box, as in imageTabSteps(), and no
            // save dialog would open.
            typeInto(j, "opticalPitchField", "60");
            j.whenModalShown("colour-interlace-save", [print](QWidget* dialog) { saveAs(dialog, print); });
            j.trigger("interlaceAction");
            holdForJobs(j);
        },
        [print](Journey& j) {
            if (!QFile::exists(print))
                return j.fail("no colour print written");
            // The first view is the Adobe RGB one, and the print has to carry the very same
            // profile, compared as a whole.
            if (ColourCharts::embeddedProfile(print) != ChartViews::icc(ChartViews::Profile::AdobeRgb))
                return j.fail("the colour print does not carry the first view's Adobe RGB");
            // Interlacing is expected to hand its result to the simulation. Were another picture
            // still set there, the render below would show the wrong print.
            if (mainWindow(j)->project()->simulation()->inputImageFileName() != print)
                return j.fail("the colour print is not the simulation's picture");
            typeInto(j, "interlacingDistanceField", "20");
            typeInto(j, "angleOfViewField", "30");
            renderLive(j, [&j] { j.trigger("simulateAction"); });
        },
        [](Journey& j) { j.shoot("colour-print-simulated"); },
    };
}

// The order of the parts matters. imageTabSteps() loads the views and makes the print that the
// depth, simulation and quilt steps work on, while the last three lists each begin a new project.
// All lists are put together at once, before the first step runs.
QList<Journey::Step> lightSteps(const QString& projectFile) {
    return QList<Journey::Step>{
               [](Journey& j) { openFileMenu(j); },
               [](Journey& j) {
                   j.shoot("start-light-file-menu");
                   closeMenus(j);
               },
               [](Journey& j) {
                   j.whenModalShown("new-project-question", [](QWidget* box) { press(box, "Yes"); });
                   j.trigger("newProjectAction");
               },
               [](Journey& j) { j.shoot("new-project"); },
               [projectFile](Journey& j) {
                   edit(j, "8");
                   j.whenModalShown("save-dialog",
                                    [projectFile](QWidget* dialog) { saveAs(dialog, projectFile); });
                   j.trigger("saveProjectAction");
               },
               [](Journey& j) { j.shootWithTitle("saved-title"); },
               [](Journey& j) {
                   QMenu* file = openFileMenu(j);
                   auto* recent = j.window()->findChild<QMenu*>("recentFilesMenu");
                   file->setActiveAction(recent->menuAction());
                   // actionGeometry() is relative to the menu, so the menu's own position is added
                   // to get a screen position: the submenu opens at the top right corner of its
                   // entry. popup() returns at once, which leaves the picture to the next step.
                   recent->popup(file->actionGeometry(recent->menuAction()).topRight() + file->pos());
               },
               [](Journey& j) {
                   j.shoot("recent-projects");
                   auto* recent = j.window()->findChild<QMenu*>("recentFilesMenu");
                   // value() gives null for an empty list where first() would not be allowed, so a
                   // menu without entries ends in a clear failure. The action is fetched before
                   // the menus close and triggered after.
                   QAction* first = recent->actions().value(0);
                   recent->hide();
                   closeMenus(j);
                   if (!first)
                       return j.fail("no recent project");
                   // No answer to a question is armed: the project was saved and has not been
                   // edited since.
                   first->trigger();
               },
               [](Journey& j) { j.shoot("reopened"); },
               [](Journey& j) {
                   // A value other than the saved 8, so the project now differs from its file. The
                   // next step expects the window to be marked as modified.
                   edit(j, "8.5");
                   openFileMenu(j);
               },
               [](Journey& j) {
                   if (!mainWindow(j)->isWindowModified())
                       return j.fail("an edit left no unsaved mark");
                   if (j.window()->findChild<QAction*>("exitAction")->shortcut().isEmpty())
                       return j.fail("Exit has no shortcut");
                   j.shootWithTitle("unsaved-title-and-exit-shortcut");
                   closeMenus(j);
               },
           } +
           imageTabSteps() + depthSteps() + simulationSteps() + toolSteps() + largeViewSteps() +
           oddViewSteps() + colourSteps() +
           QList<Journey::Step>{
               [](Journey& j) {
                   j.whenModalShown("options", closeDialog);
                   j.trigger("optionsAction");
               },
               [](Journey& j) {
                   j.whenModalShown("about", closeDialog);
                   j.trigger("aboutAction");
               },
               [](Journey& j) {
                   // Another unsaved change, so that closing the window brings up the question. It
                   // is answered with No, and the next step shows the window still open.
                   edit(j, "9");
                   j.whenModalShown("close-question", [](QWidget* box) { press(box, "No"); });
                   j.window()->close();
               },
               [](Journey& j) { j.shoot("still-open"); },
               [](Journey& j) {
                   // The change from the close question is still unsaved, so leaving asks again.
                   // This time the answer lets the program end, and it has to be the last step.
                   j.whenModalShown("exit-question", [](QWidget* box) { press(box, "Yes"); });
                   j.trigger("exitAction");
               },
           };
}

// Opens the menu for one picture and leaves. Nothing is edited, so the exit needs no answer to a
// question.
QList<Journey::Step> darkSteps() {
    return {
        [](Journey& j) { openFileMenu(j); },
        [](Journey& j) {
            j.shoot("start-dark-file-menu");
            closeMenus(j);
        },
        [](Journey& j) { j.trigger("exitAction"); },
    };
}

// Starts the script once the main window is up.
void startJourney() {
    const QString phase = qEnvironmentVariable("TESSALOOM_JOURNEY");
    const QString folder = qEnvironmentVariable("TESSALOOM_JOURNEY_OUT");
    // Both variables have to be set for the script to run; otherwise the program starts as usual,
    // without a journey.
    if (phase.isEmpty() || folder.isEmpty())
        return;
    // Any phase other than "dark" gets the long script. Its project path comes from a third
    // variable and is where the save dialog's file goes.
    const QList<Journey::Step> steps =
        phase == "dark" ? darkSteps() : lightSteps(qEnvironmentVariable("TESSALOOM_JOURNEY_PROJECT"));
    // The pictures go into a folder named after the phase. The object is created without a parent
    // and owns the timer below.
    auto* journey = new Journey(folder + "/" + phase, steps);
    auto* wait = new QTimer(journey);
    QObject::connect(wait, &QTimer::timeout, journey, [journey, wait] {
        if (!journey->window())
            return;
        // Stopped before the script begins, so that begin() runs only once even if the window is
        // found on the first look.
        wait->stop();
        journey->begin();
    });
    wait->start(100);
}
} // namespace

// Qt calls the function while the application object is being set up, so main() needs no hook of
// its own. No main window exists at that point, which is why startJourney() polls for one.
Q_COREAPP_STARTUP_FUNCTION(startJourney)

// The windowed start in-process, so that the script sees the window's own objects.
int main(int argc, char** argv) {
    // Comes first, so that its settings are in place before the command exists.
    ProcessSetup::apply();
    TessaloomCommand command;
    const int code = command.execute(argc, argv);
    // Reported after execute() has returned. What remains is the destruction of the command and of
    // static objects, such as the flag in liveRenderDone().
    ExitWatchdog::reached("ending the process");
    return code;
}
