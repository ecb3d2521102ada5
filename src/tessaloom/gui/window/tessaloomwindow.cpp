#include "tessaloom/gui/window/tessaloomwindow.h"

#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/gui/views/sidebarscrollarea.h"
#include "tessaloom/gui/window/aboutaction.h"
#include "tessaloom/gui/window/depthoffieldaction.h"
#include "tessaloom/gui/window/optionsaction.h"
#include "tessaloom/gui/window/originalviewtoggleaction.h"
#include "tessaloom/gui/window/saveprojectaction.h"
#include "tessaloom/gui/window/saveprojectasaction.h"
#include "tessaloom/gui/window/stereobaseaction.h"
#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/gui/recentfilesmenu.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/sessionproperties.h"
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "render/simulationmediator.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {
constexpr int RecentProjectCount = 5;

QWidget* placeholderPanel(const QString& title, QWidget* parent) {
    auto* panel = new QLabel(title, parent);
    panel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    panel->setMargin(12);
    return panel;
}

QAction* windowAction(QWidget* window, const char* icon, const QString& text) {
    return new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), text, window);
}

// Object names let scripts and tests find each action without its translated text.
void nameActions(const std::initializer_list<std::pair<QAction*, const char*>>& actions) {
    for (const auto& [action, name] : actions)
        action->setObjectName(QString::fromLatin1(name));
}
} // namespace

TessaloomWindow::TessaloomWindow(const QString& projectPath, QWidget* parent)
    : SimpleMainWindow(parent), m_simulationMediator(std::make_shared<SimulationMediator>()),
      m_projectPath(projectPath) {
    setWindowTitle(QCoreApplication::applicationName() + ' ' + Config::getVersion().getStandardVersion());
    setWindowIcon(QIcon(QStringLiteral(":/resources/images/Anaglyph.svg")));
    createActions();
    createComponents();
    createMenus();
    createToolbars();
    setModel(DataSerializer::createDefaultProject());
}

TessaloomWindow::~TessaloomWindow() = default;

void TessaloomWindow::createActions() {
    m_newProjectAction = windowAction(this, "document-new", tr("&New project"));
    m_newProjectAction->setShortcut(QKeySequence(tr("Ctrl+N")));
    m_newProjectAction->setStatusTip(tr("Create a new document"));
    connect(m_newProjectAction, &QAction::triggered, this, &TessaloomWindow::onNewProjectAction);

    m_openProjectAction = windowAction(this, "document-open", tr("&Open project..."));
    m_openProjectAction->setShortcut(QKeySequence(tr("Ctrl+O")));
    m_openProjectAction->setStatusTip(tr("Open an existing project"));
    connect(m_openProjectAction, &QAction::triggered, this, &TessaloomWindow::onOpenProjectAction);

    m_saveProjectAction = new SaveProjectAction(this);
    connect(m_saveProjectAction, &SaveProjectAction::projectSaved, this,
            [this](const QString& path) { m_recentFilesMenu->adjustForCurrentFile(path); });
    m_saveProjectAsAction = new SaveProjectAsAction(this);
    connect(m_saveProjectAsAction, &SaveProjectAsAction::projectSaved, this,
            [this](const QString& path) { m_recentFilesMenu->adjustForCurrentFile(path); });

    m_exitAction = windowAction(this, "application-exit", tr("Exit"));
    connect(m_exitAction, &QAction::triggered, this, &TessaloomWindow::onExitAction);

    m_stereoBaseAction = new StereoBaseAction(this);
    m_depthOfFieldAction = new DepthOfFieldAction(this);
    m_aboutAction = new AboutAction(this);
    m_optionsAction = new OptionsAction(this);
    m_originalViewToggleAction = new OriginalViewToggleAction(this);

    nameActions({{m_newProjectAction, "newProjectAction"},
                 {m_openProjectAction, "openProjectAction"},
                 {m_saveProjectAction, "saveProjectAction"},
                 {m_saveProjectAsAction, "saveProjectAsAction"},
                 {m_exitAction, "exitAction"},
                 {m_stereoBaseAction, "stereoBaseAction"},
                 {m_depthOfFieldAction, "depthOfFieldAction"},
                 {m_aboutAction, "aboutAction"},
                 {m_optionsAction, "optionsAction"}});
}

void TessaloomWindow::createComponents() {
    m_printPanel = placeholderPanel(tr("Print settings"), this);
    m_simulationPanel = placeholderPanel(tr("Simulation settings"), this);

    m_leftSidebar = new SidebarScrollArea(this);
    m_rightSidebar = new SidebarScrollArea(this);
    for (auto [sidebar, panel] : {std::pair{m_leftSidebar, m_printPanel}, std::pair{m_rightSidebar, m_simulationPanel}}) {
        sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sidebar->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        sidebar->setWidgetResizable(true);
        sidebar->setWidget(panel);
    }
    const int panelWidth = std::max(m_printPanel->sizeHint().width(), m_simulationPanel->sizeHint().width());
    m_printPanel->setMinimumWidth(panelWidth);
    m_simulationPanel->setMinimumWidth(panelWidth);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->addTab(new QWidget(m_tabWidget), tr("Image"));
    m_tabWidget->addTab(new QWidget(m_tabWidget), tr("Simulation"));
    m_tabWidget->addTab(new QWidget(m_tabWidget), tr("Video"));
    m_tabWidget->tabBar()->setFocusPolicy(Qt::NoFocus);

    setCentralWidget(createCentralWidget());
    connect(m_simulationMediator.get(), &SimulationMediator::init, this, [this] { m_tabWidget->setCurrentIndex(1); });
}

QWidget* TessaloomWindow::createCentralWidget() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    grid->addWidget(m_leftSidebar, 0, 0);
    grid->addWidget(m_tabWidget, 0, 1);
    grid->addWidget(m_rightSidebar, 0, 2);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 100);
    grid->setColumnStretch(2, 0);
    grid->setRowStretch(0, 100);
    grid->setRowStretch(1, 0);
    grid->setRowStretch(2, 0);
    return central;
}

void TessaloomWindow::createMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    file->addAction(m_newProjectAction);
    file->addAction(m_openProjectAction);
    m_recentFilesMenu = new RecentFilesMenu(RecentProjectCount, Config::getSettingsFile(),
                                            SessionProperties::Files::RECENT_FILES_PROPERTY, this);
    m_recentFilesMenu->setTitle(tr("Recent projects"));
    m_recentFilesMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    connect(m_recentFilesMenu, &RecentFilesMenu::recentFileSelected, this, &TessaloomWindow::onRecentFileSelected);
    file->addMenu(m_recentFilesMenu);
    file->addAction(m_saveProjectAction);
    file->addAction(m_saveProjectAsAction);
    file->addSeparator();
    file->addAction(m_exitAction);

    QMenu* tools = menuBar()->addMenu(tr("Tools"));
    tools->addAction(m_stereoBaseAction);
    tools->addAction(m_depthOfFieldAction);
    tools->addSeparator();
    tools->addAction(m_optionsAction);

    QMenu* help = menuBar()->addMenu(tr("Help"));
    help->addAction(m_aboutAction);
}

void TessaloomWindow::createToolbars() {
    m_fileToolbar = addToolBar(tr("File"));
    m_fileToolbar->setObjectName(QStringLiteral("fileToolbar"));
    m_fileToolbar->addActions({m_newProjectAction, m_openProjectAction, m_saveProjectAction, m_saveProjectAsAction});

    m_toolsToolbar = addToolBar(tr("Tools"));
    m_toolsToolbar->setObjectName(QStringLiteral("toolsToolbar"));
    m_toolsToolbar->addSeparator();
    m_toolsToolbar->addAction(m_optionsAction);
    auto* spacer = new QWidget(m_toolsToolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolsToolbar->addWidget(spacer);
    m_toolsToolbar->addAction(m_aboutAction);

    for (QToolBar* toolbar : {m_fileToolbar, m_toolsToolbar}) {
        toolbar->setMovable(false);
        toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    }
}

void TessaloomWindow::setModel(const std::shared_ptr<ProjectData>& project) {
    m_project = project;
    if (!m_project)
        return;
    fanOut();
}

void TessaloomWindow::fanOut() {
    m_saveProjectAction->setModel(m_project);
    m_saveProjectAsAction->setModel(m_project);
    m_depthOfFieldAction->setModel(m_project->depthOfField());
    m_stereoBaseAction->setModel(m_project->stereoBase());
}

void TessaloomWindow::onNewProjectAction() {
    const auto answer = SimpleMessageBox::question(this, QStringLiteral("New project"),
                                                   QStringLiteral("Reset existing project?"),
                                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        setModel(DataSerializer::createDefaultProject());
}

void TessaloomWindow::onOpenProjectAction() {
    const QString path = FileUtils::getOpenFile(this, tr("Load project"), Config::getSettingsFile(),
                                                SessionProperties::Files::LAST_OPEN_DIR,
                                                tr("Tessaloom project (*.tessaloom)"));
    if (!path.isEmpty())
        loadFile(path);
}

void TessaloomWindow::onExitAction() { close(); }

void TessaloomWindow::onRecentFileSelected(const QString& path) { loadFile(path); }

void TessaloomWindow::loadFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        SimpleMessageBox::critical(this, tr("Error"), tr("Project file not found!"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QFile file(info.absoluteFilePath());
    std::shared_ptr<ProjectData> loaded = DataSerializer::loadProject(file);
    if (!loaded) {
        SimpleMessageBox::critical(this, tr("Error"), tr("Error loading project!"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!confirmDiscardingChanges(tr("The project has not been saved. Discard changes?")))
        return;
    setModel(loaded);
    m_recentFilesMenu->adjustForCurrentFile(info.absoluteFilePath());
}

bool TessaloomWindow::confirmDiscardingChanges(const QString& question) {
    if (!m_project || m_project->saved())
        return true;
    return SimpleMessageBox::question(this, tr("Warning"), question, QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No) == QMessageBox::Yes;
}

void TessaloomWindow::showEvent(QShowEvent* event) {
    SimpleMainWindow::showEvent(event);
    if (event->spontaneous() || m_loadScheduled)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_projectPath.isEmpty())
            loadFile(m_projectPath);
    });
    m_loadScheduled = true;
}

void TessaloomWindow::closeEvent(QCloseEvent* event) {
    if (m_closeConfirmed) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_waitingForJobs)
        return;
    if (!confirmDiscardingChanges(tr("The project has not been saved. Are you sure you want to exit?")))
        return;
    if (RunningJobs::instance().count() == 0) {
        event->accept();
        return;
    }
    if (confirmStoppingJobs())
        stopJobsThenClose();
}

bool TessaloomWindow::confirmStoppingJobs() {
    return SimpleMessageBox::question(this, tr("Warning"), tr("A job is still running. Cancel it and exit?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Interrupts the jobs and closes once the last has ended, showing a waiting
// dialog meanwhile; the event loop keeps running, so the jobs' last reports arrive.
void TessaloomWindow::stopJobsThenClose() {
    m_waitingForJobs = true;
    auto controller = std::make_shared<StatusController>();
    auto* waiting = new WaitingWidget();
    waiting->setStatusController(controller);
    QPointer<SimpleDialog> dialog = new SimpleDialog(waiting, this);
    dialog->setWindowTitle(tr("Stopping jobs"));
    controller->setStatus(StatusBuilder::builder()->setMessage(tr("Waiting for running jobs to stop..."))->build());
    connect(&RunningJobs::instance(), &RunningJobs::allFinished, this, [this, dialog] {
        if (dialog)
            dialog->close();
        m_closeConfirmed = true;
        close();
    }, Qt::SingleShotConnection);
    RunningJobs::instance().interruptAll();
    dialog->show();
}
