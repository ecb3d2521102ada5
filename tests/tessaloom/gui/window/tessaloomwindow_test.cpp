#include "tessaloom/gui/window/tessaloomwindow.h"
#include "tessaloom/gui/window/windowfixture.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/views/sidebarscrollarea.h"
#include "common/statuscontroller.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "support/modalhelper.h"
#include "support/queuedevents.h"
#include "support/specialfiles.h"
#include "support/waituntil.h"

#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QtConcurrent>

#include <atomic>

namespace {
// Texts of a menu's or toolbar's entries, "-" for a separator and "|" for a spacer widget.
QStringList entries(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* action : actions)
        texts << (action->isSeparator()      ? QStringLiteral("-")
                  : action->text().isEmpty() ? "|"
                                             : action->text());
    return texts;
}

QMenu* menu(QMainWindow& window, const QString& title) {
    for (QAction* action : window.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// A job on the pool that runs until interrupted (or until the test releases it).
class StandInJob {
public:
    StandInJob() {
        RunningJobs::instance().add(QtConcurrent::run([this] {
                                        while (!m_controller->isInterrupted() && !m_released)
                                            QThread::msleep(5);
                                    }),
                                    {m_controller});
    }
    ~StandInJob() {
        m_released = true;
        EXPECT_TRUE(waitUntilEqual([] { return RunningJobs::instance().count(); }, 0, 10000))
            << "waiting for the running jobs to end";
    }
    bool interrupted() const { return m_controller->isInterrupted(); }

private:
    std::shared_ptr<StatusController> m_controller = std::make_shared<StatusController>();
    std::atomic<bool> m_released = false;
};

class TessaloomWindowTest : public WindowFixture {
protected:
    QString writeProject(const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(DataSerializer::saveProject(*DataSerializer::createDefaultProject(), file));
        return path(name);
    }
};

TEST_F(TessaloomWindowTest, MenusAndToolbarsInTheirOrder) {
    TessaloomWindow window(QString{});
    EXPECT_EQ(window.windowTitle(), "Tessaloom 3.1.1");
    EXPECT_EQ(entries(window.menuBar()->actions()), (QStringList{"&File", "&Tools", "&Help"}));
    EXPECT_EQ(
        entries(menu(window, "&File")->actions()),
        (QStringList{"&New project", "&Open project...", "Recent projects", "&Save project",
                     "Save project as...", "-", "Load images...", "Add images...", "Load interlaced image...",
                     "-", "Precompute depth maps", "Export depth maps...", "-", "Precompute bokeh",
                     "Export bokeh images...", "-", "Export quilt...", "-", "Exit"}));
    EXPECT_EQ(
        entries(menu(window, "&Tools")->actions()),
        (QStringList{"Interlace...", "Simulate", "-", "Optical pitch test...", "Mechanical pitch test...",
                     "Stereo base...", "Depth of field...", "-", "Options..."}));
    EXPECT_EQ(entries(menu(window, "&Help")->actions()), QStringList{"About"});

    const auto toolbars = window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(toolbars.size(), 2);
    EXPECT_EQ(toolbars[0]->windowTitle(), "File");
    EXPECT_EQ(entries(toolbars[0]->actions()),
              (QStringList{"&New project", "&Open project...", "&Save project", "Save project as..."}));
    EXPECT_EQ(toolbars[1]->windowTitle(), "Tools");
    EXPECT_EQ(entries(toolbars[1]->actions()),
              (QStringList{"-", "Optical pitch test...", "Mechanical pitch test...", "-", "Options...", "|",
                           "About"}));
    for (QToolBar* toolbar : toolbars) {
        EXPECT_FALSE(toolbar->isMovable());
        EXPECT_EQ(toolbar->contextMenuPolicy(), Qt::PreventContextMenu);
    }
    auto* original = window.findChild<QAction*>("originalViewAction");
    ASSERT_NE(original, nullptr);
    EXPECT_TRUE(original->isCheckable());
    EXPECT_TRUE(original->isChecked());
}

TEST_F(TessaloomWindowTest, ShownProjectStaysSaved) {
    TessaloomWindow window(QString{});
    window.show();
    EXPECT_TRUE(window.project()->saved());
    ModalHelper modal;
    modal.pressButton("Yes");
    window.onNewProjectAction();
    EXPECT_TRUE(modal.allAnswered());
    EXPECT_EQ(modal.seen(0).text, "Reset existing project?");
    EXPECT_TRUE(window.project()->saved());
    EXPECT_TRUE(window.close()) << "closing right after New asks nothing";
}

TEST_F(TessaloomWindowTest, NewAnsweredNoKeepsTheProject) {
    TessaloomWindow window(QString{});
    const auto before = window.project();
    before->print()->setWidth("3");
    ModalHelper modal;
    modal.pressButton("No");
    window.onNewProjectAction();
    EXPECT_EQ(window.project(), before);
    EXPECT_FALSE(window.project()->saved());
}

TEST_F(TessaloomWindowTest, CloseAsksForUnsavedWorkAndRunningJobs) {
    const struct {
        bool saved;
        const char* unsavedAnswer; // nullptr: no question expected
        bool jobRunning;
        const char* jobAnswer;
        bool closed;
        bool interrupted;
    } cases[] = {
        {true, nullptr, false, nullptr, true, false}, {false, "No", false, nullptr, false, false},
        {false, "Yes", false, nullptr, true, false},  {true, nullptr, true, "No", false, false},
        {true, nullptr, true, "Yes", true, true},     {false, "No", true, nullptr, false, false},
        {false, "Yes", true, "No", false, false},     {false, "Yes", true, "Yes", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "saved " << c.saved << ", job " << c.jobRunning << ", answers "
                                        << (c.unsavedAnswer ? c.unsavedAnswer : "-") << "/"
                                        << (c.jobAnswer ? c.jobAnswer : "-"));
        TessaloomWindow window(QString{});
        window.show();
        if (!c.saved)
            window.project()->print()->setWidth("4");
        std::optional<StandInJob> job;
        if (c.jobRunning)
            job.emplace();

        ModalHelper modal;
        if (c.unsavedAnswer)
            modal.pressButton(c.unsavedAnswer);
        if (c.jobAnswer)
            modal.pressButton(c.jobAnswer);
        window.close();
        EXPECT_TRUE(modal.allAnswered());
        if (c.unsavedAnswer) {
            EXPECT_EQ(modal.seen(0).text, "The project has not been saved. Are you sure you want to exit?");
        }
        if (c.jobAnswer) {
            EXPECT_EQ(modal.seen(c.unsavedAnswer ? 1 : 0).text,
                      "A job is still running. Cancel it and exit?");
        }
        if (c.closed) {
            EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }, 10000))
                << "waiting for the window to close";
        } else {
            EXPECT_TRUE(window.isVisible());
        }
        if (job) {
            EXPECT_EQ(job->interrupted(), c.interrupted);
        }
    }
}

TEST_F(TessaloomWindowTest, LoadFailuresKeepTheProject) {
    TessaloomWindow window(QString{});
    const auto before = window.project();
    QFile damaged(path("damaged.tessaloom"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<project><print");
    damaged.close();

    const struct {
        QString file;
        const char* message;
    } cases[] = {{path("missing.tessaloom"), "Project file not found!"},
                 {path("damaged.tessaloom"), "Error loading project!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ModalHelper modal;
        modal.pressButton("OK");
        window.loadFile(c.file);
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Error");
        EXPECT_EQ(modal.seen(0).text, c.message);
        EXPECT_EQ(window.project(), before);
    }
}

TEST_F(TessaloomWindowTest, UnsavedProjectIsReplacedOnlyOnYes) {
    const QString file = writeProject("other.tessaloom");
    TessaloomWindow window(QString{});
    const auto before = window.project();
    before->print()->setWidth("2");

    ModalHelper refuse;
    refuse.pressButton("No");
    window.loadFile(file);
    EXPECT_TRUE(refuse.allAnswered());
    EXPECT_EQ(refuse.seen(0).title, "Warning");
    EXPECT_EQ(refuse.seen(0).text, "The project has not been saved. Discard changes?");
    EXPECT_EQ(window.project(), before);

    ModalHelper accept;
    accept.pressButton("Yes");
    window.loadFile(file);
    EXPECT_NE(window.project(), before);
    EXPECT_EQ(window.project()->fileName(), file);
    EXPECT_EQ(QSettings(Config::getSettingsFile(), QSettings::IniFormat).value("recentFiles").toStringList(),
              QStringList{file});
}

TEST_F(TessaloomWindowTest, CommandLineProjectLoadsOnceOnFirstShow) {
    const QString file = writeProject("start.tessaloom");
    TessaloomWindow window(file);
    const auto initial = window.project();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.project() != initial; })) << "waiting for the project to load";
    const auto loaded = window.project();
    window.hide();
    window.show();
    QueuedEvents::deliver(50);
    EXPECT_EQ(window.project(), loaded);
}

TEST_F(TessaloomWindowTest, MissingRecentEntryStaysListed) {
    const QString file = writeProject("gone.tessaloom");
    TessaloomWindow window(QString{});
    window.loadFile(file);
    QFile::remove(file);
    ModalHelper modal;
    modal.pressButton("OK");
    window.onRecentFileSelected(file);
    EXPECT_EQ(modal.seen(0).text, "Project file not found!");
    EXPECT_EQ(QSettings(Config::getSettingsFile(), QSettings::IniFormat).value("recentFiles").toStringList(),
              QStringList{file});
}
} // namespace

namespace {
TEST_F(TessaloomWindowTest, OptionsAndAboutOpenWithoutAProject) {
    TessaloomWindow window(QString{});
    window.setModel(nullptr);
    for (const char* name : {"optionsAction", "aboutAction"}) {
        SCOPED_TRACE(name);
        ModalHelper modal;
        modal.cancel();
        window.findChild<QAction*>(name)->trigger();
        EXPECT_TRUE(modal.allAnswered());
    }
}
} // namespace

namespace {
// Types into a calculator field as a user does: the text, then Return, then the dialog is closed.
ModalHelper::Action typeAndClose(const char* field, const char* text) {
    return [field, text](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        ModalHelper::closeWindow(dialog);
    };
}

TEST_F(TessaloomWindowTest, CalculatorEditsLandInTheProjectAndMakeItUnsaved) {
    TessaloomWindow window(QString{});
    for (const char* action : {"depthOfFieldAction", "stereoBaseAction"}) {
        SCOPED_TRACE(action);
        window.setModel(DataSerializer::createDefaultProject());
        ModalHelper modal;
        modal.answer(typeAndClose("angleOfViewField", "33"));
        window.findChild<QAction*>(action)->trigger();
        EXPECT_TRUE(modal.allAnswered());
        const QString stored = QString(action) == "depthOfFieldAction"
                                   ? window.project()->depthOfField()->angleOfView()
                                   : window.project()->stereoBase()->angleOfView();
        EXPECT_EQ(stored, "33");
        EXPECT_FALSE(window.project()->saved());
        EXPECT_TRUE(window.findChild<QAction*>("saveProjectAction")->isEnabled());
    }
}
} // namespace

namespace {
// On a small screen the side bars stay as wide as the wider panel and scroll only vertically.
TEST_F(TessaloomWindowTest, NarrowWindowKeepsTheSidePanelsWhole) {
    TessaloomWindow window(QString{});
    window.resize(1024, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const auto sidebars = window.findChildren<SidebarScrollArea*>();
    ASSERT_EQ(sidebars.size(), 2);
    const int widest =
        std::max(sidebars[0]->widget()->sizeHint().width(), sidebars[1]->widget()->sizeHint().width());
    for (SidebarScrollArea* sidebar : sidebars) {
        QWidget* panel = sidebar->widget();
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_EQ(sidebar->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(sidebar->horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";
        EXPECT_EQ(panel->minimumWidth(), widest);
        EXPECT_GE(panel->width(), widest);
        EXPECT_LE(panel->width(), sidebar->viewport()->width()) << "the panel is not cut on the right";
    }
    EXPECT_LE(window.width(), 1024 + 1) << "the window does not grow past the screen's width";
}
} // namespace

// A project that is no regular file takes the load error at once instead of
// holding the window; the unsaved project stays and the next load works.
TEST_F(TessaloomWindowTest, ProjectsThatAreNotRegularFilesGiveTheLoadError) {
    const QString good = writeProject("good.tessaloom");
    ASSERT_TRUE(specialfiles::makeFifo(path("fifo.tessaloom")));
    ASSERT_TRUE(specialfiles::makeLink(path("fifo.tessaloom"), path("fifolink.tessaloom")));
    ASSERT_TRUE(specialfiles::makeLink("/dev/zero", path("zero.tessaloom")));
    // Device nodes need the superuser; the tests run as root in the build root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs the superuser";
    ASSERT_TRUE(specialfiles::makeNullDevice(path("null.tessaloom")));
    ASSERT_TRUE(specialfiles::makeSocket(path("socket.tessaloom")));
    TessaloomWindow window(QString{});
    const auto before = window.project();
    before->print()->setWidth("2");
    for (const char* name :
         {"fifo.tessaloom", "fifolink.tessaloom", "zero.tessaloom", "null.tessaloom", "socket.tessaloom"}) {
        SCOPED_TRACE(name);
        ModalHelper modal;
        modal.pressButton("OK");
        window.loadFile(path(name));
        specialfiles::releaseReaders(path(name));
        EXPECT_TRUE(modal.allAnswered());
        ASSERT_EQ(modal.seen().size(), 1);
        EXPECT_EQ(modal.seen(0).title, "Error");
        EXPECT_EQ(modal.seen(0).text, "Error loading project!");
        EXPECT_EQ(window.project(), before);
        EXPECT_FALSE(window.project()->saved());
    }
    ModalHelper discard;
    discard.pressButton("Yes");
    window.loadFile(good);
    EXPECT_EQ(window.project()->fileName(), good);
}
