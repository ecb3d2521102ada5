#include "tessaloom/gui/window/tessaloomwindow.h"

#include "tessaloom/actions/createinterlacedimageaction.h"
#include "tessaloom/actions/bokehexportaction.h"
#include "tessaloom/actions/bokehprecomputeaction.h"
#include "tessaloom/actions/bokehtoggleaction.h"
#include "tessaloom/actions/depthexportaction.h"
#include "tessaloom/actions/depthprecomputeaction.h"
#include "tessaloom/actions/depthtoggleaction.h"
#include "tessaloom/actions/runningjobs.h"
#include "tessaloom/actions/viewbatchaction.h"
#include "tessaloom/gui/overlays/anaglyphlistdepthtoolmediator.h"
#include "tessaloom/gui/overlays/bandingstoggleaction.h"
#include "tessaloom/gui/overlays/bandingstoolplugin.h"
#include "tessaloom/gui/overlays/bokehplugin.h"
#include "tessaloom/gui/overlays/bokehviewmediator.h"
#include "tessaloom/gui/overlays/depthviewmediator.h"
#include "tessaloom/gui/overlays/depthtoolplugin.h"
#include "tessaloom/gui/overlays/marginsplugin.h"
#include "tessaloom/gui/overlays/statusmessageplugin.h"
#include "tessaloom/gui/overlays/toolactionmediator.h"
#include "tessaloom/gui/panels/printmenubar.h"
#include "tessaloom/gui/panels/simulationmenubar.h"
#include "tessaloom/gui/panels/simulationrenderwidget.h"
#include "tessaloom/gui/panels/videotabwidget.h"
#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"
#include "tessaloom/gui/views/anaglyphlistview.h"
#include "tessaloom/gui/views/anaglyphlistviewmediator.h"
#include "tessaloom/gui/views/compositeimagelistviewmediator.h"
#include "tessaloom/gui/views/compositeimagelistviewwidget.h"
#include "tessaloom/gui/views/compositeimagepreviewwidget.h"
#include "tessaloom/gui/views/defaultimagefilter.h"
#include "tessaloom/gui/views/imagelistviewmodel.h"
#include "tessaloom/gui/views/sequenceinfowidget.h"
#include "tessaloom/gui/views/sidebarscrollarea.h"
#include "tessaloom/gui/views/thumbimagepreviewwidget.h"
#include "tessaloom/gui/views/thumblistview.h"
#include "tessaloom/gui/views/thumblistviewmediator.h"
#include "tessaloom/gui/window/aboutaction.h"
#include "tessaloom/gui/window/addimagesaction.h"
#include "tessaloom/gui/window/depthoffieldaction.h"
#include "tessaloom/gui/window/loadimagesaction.h"
#include "tessaloom/gui/window/loadinterlacedimageaction.h"
#include "tessaloom/gui/window/mechanicalpitchtestaction.h"
#include "tessaloom/gui/window/openquiltwindowaction.h"
#include "tessaloom/gui/window/opticalpitchtestaction.h"
#include "tessaloom/gui/window/optionsaction.h"
#include "tessaloom/gui/window/originalviewtoggleaction.h"
#include "tessaloom/gui/window/saveprojectaction.h"
#include "tessaloom/gui/window/saveprojectasaction.h"
#include "tessaloom/gui/window/simulateaction.h"
#include "tessaloom/gui/window/stereobaseaction.h"
#include "tessaloom/gui/window/videotabmediator.h"
#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/gui/recentfilesmenu.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "common/statusbuilder.h"
#include "common/statuscontroller.h"
#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "render/simulationmediator.h"
#include "viewdecoder/regularfile.h"

#include <QActionGroup>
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
    : SimpleMainWindow(parent)
    , m_simulationMediator(std::make_shared<SimulationMediator>())
    , m_projectPath(projectPath) {
    setWindowTitle(programTitle());
    setWindowIcon(QIcon(QStringLiteral(":/resources/images/Anaglyph.svg")));
    createActions();
    createComponents();
    createMenus();
    createToolbars();
    setModel(DataSerializer::createDefaultProject());
}

TessaloomWindow::~TessaloomWindow() = default;

void TessaloomWindow::createActions() {
    // The project's views arrive with each fan-out.
    m_depthPrecomputeAction = new DepthPrecomputeAction(nullptr, this);
    m_depthExportAction = new DepthExportAction(nullptr, this);
    m_bokehPrecomputeAction = new BokehPrecomputeAction(nullptr, this);
    m_bokehExportAction = new BokehExportAction(nullptr, this);

    m_newProjectAction = windowAction(this, "document-new", tr("&New project"));
    m_newProjectAction->setShortcut(QKeySequence(tr("Ctrl+N")));
    m_newProjectAction->setStatusTip(tr("Create a new document"));
    connect(m_newProjectAction, &QAction::triggered, this, &TessaloomWindow::onNewProjectAction);

    m_openProjectAction = windowAction(this, "document-open", tr("&Open project..."));
    m_openProjectAction->setShortcut(QKeySequence(tr("Ctrl+O")));
    m_openProjectAction->setStatusTip(tr("Open an existing project"));
    connect(m_openProjectAction, &QAction::triggered, this, &TessaloomWindow::onOpenProjectAction);

    m_saveProjectAction = new SaveProjectAction(this);
    connect(m_saveProjectAction, &SaveProjectAction::projectSaved, this, &TessaloomWindow::onProjectSaved);
    m_saveProjectAsAction = new SaveProjectAsAction(this);
    connect(m_saveProjectAsAction, &SaveProjectAsAction::projectSaved, this,
            &TessaloomWindow::onProjectSaved);

    m_loadImagesAction = new LoadImagesAction(this);
    m_addImagesAction = new AddImagesAction(this);
    m_interlaceAction = new CreateInterlacedImageAction(this);
    m_loadInterlacedImageAction = new LoadInterlacedImageAction(this);

    m_exitAction = windowAction(this, "application-exit", tr("Exit"));
    m_exitAction->setShortcut(QKeySequence::Quit);
    connect(m_exitAction, &QAction::triggered, this, &TessaloomWindow::onExitAction);

    m_quiltAction = new OpenQuiltWindowAction(this);
    m_opticalPitchTestAction = new OpticalPitchTestAction(this);
    m_opticalPitchTestAction->setSimulationMediator(m_simulationMediator);
    m_mechanicalPitchTestAction = new MechanicalPitchTestAction(this);
    m_mechanicalPitchTestAction->setSimulationMediator(m_simulationMediator);
    m_stereoBaseAction = new StereoBaseAction(this);
    m_depthOfFieldAction = new DepthOfFieldAction(this);
    m_simulateAction = new SimulateAction(this);
    m_aboutAction = new AboutAction(this);
    m_optionsAction = new OptionsAction(this);
    m_originalViewToggleAction = new OriginalViewToggleAction(this);
    m_bandingsToggleAction = new BandingsToggleAction(this);
    m_depthToggleAction = new DepthToggleAction(this);
    m_bokehToggleAction = new BokehToggleAction(this);

    m_singleViewAction = new QAction(QIcon::fromTheme(QStringLiteral("single-view")), QString(), this);
    m_singleViewAction->setToolTip(tr("Single image"));
    m_singleViewAction->setCheckable(true);
    m_singleViewAction->setChecked(true);
    m_anaglyphViewAction = new QAction(QIcon::fromTheme(QStringLiteral("anaglyph-view")), QString(), this);
    m_anaglyphViewAction->setToolTip(tr("Anaglyph"));
    m_anaglyphViewAction->setCheckable(true);
    auto* previewModes = new QActionGroup(this);
    previewModes->addAction(m_singleViewAction);
    previewModes->addAction(m_anaglyphViewAction);

    nameActions({{m_depthPrecomputeAction, "depthPrecomputeAction"},
                 {m_depthExportAction, "depthExportAction"},
                 {m_bokehPrecomputeAction, "bokehPrecomputeAction"},
                 {m_bokehExportAction, "bokehExportAction"},
                 {m_newProjectAction, "newProjectAction"},
                 {m_openProjectAction, "openProjectAction"},
                 {m_saveProjectAction, "saveProjectAction"},
                 {m_saveProjectAsAction, "saveProjectAsAction"},
                 {m_loadImagesAction, "loadImagesAction"},
                 {m_addImagesAction, "addImagesAction"},
                 {m_interlaceAction, "interlaceAction"},
                 {m_loadInterlacedImageAction, "loadInterlacedImageAction"},
                 {m_exitAction, "exitAction"},
                 {m_quiltAction, "quiltAction"},
                 {m_opticalPitchTestAction, "opticalPitchTestAction"},
                 {m_mechanicalPitchTestAction, "mechanicalPitchTestAction"},
                 {m_simulateAction, "simulateAction"},
                 {m_stereoBaseAction, "stereoBaseAction"},
                 {m_depthOfFieldAction, "depthOfFieldAction"},
                 {m_aboutAction, "aboutAction"},
                 {m_optionsAction, "optionsAction"},
                 {m_bandingsToggleAction, "bandingsToggleAction"},
                 {m_singleViewAction, "singleViewAction"},
                 {m_anaglyphViewAction, "anaglyphViewAction"}});
}

void TessaloomWindow::createComponents() {
    createImageComponents();

    m_videoTab = new VideoTabWidget(this);
    m_videoTab->setObjectName(QStringLiteral("videoTab"));
    m_videoTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_videoTab->setContentsMargins(5, 5, 5, 0);

    m_simulationView = new SimulationRenderWidget(this);
    m_simulationView->setObjectName(QStringLiteral("simulationView"));
    m_simulationView->setSimulationMediator(m_simulationMediator);
    m_simulationView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_simulationView->setContentsMargins(5, 5, 5, 0);

    m_printPanel = new PrintMenuBar(m_loadImagesAction, m_interlaceAction, this);
    m_simulationPanel = new SimulationMenuBar(m_loadInterlacedImageAction, m_simulateAction, this);
    m_simulationPanel->setObjectName(QStringLiteral("simulationPanel"));

    m_leftSidebar = new SidebarScrollArea(this);
    m_rightSidebar = new SidebarScrollArea(this);
    using SidebarPanel = std::pair<SidebarScrollArea*, QWidget*>;
    for (auto [sidebar, panel] :
         {SidebarPanel{m_leftSidebar, m_printPanel}, SidebarPanel{m_rightSidebar, m_simulationPanel}}) {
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
    m_tabWidget->addTab(m_compositePreview, tr("Image"));
    m_tabWidget->addTab(m_simulationView, tr("Simulation"));
    m_tabWidget->addTab(m_videoTab, tr("Video"));
    m_tabWidget->tabBar()->setFocusPolicy(Qt::NoFocus);

    setCentralWidget(createCentralWidget());
    new VideoTabMediator(m_simulationView->getSimulationVideoAction(), m_videoTab, m_tabWidget, this);
    connect(m_simulationMediator.get(), &SimulationMediator::init, this,
            [this] { m_tabWidget->setCurrentIndex(1); });
    createImageMediators();
}

// The image tab, its strips and the label between them, in the order they depend on each other.
void TessaloomWindow::createImageComponents() {
    m_imageListModel = new ImageListViewModel(this);
    m_thumbListView = new ThumbListView(this);
    m_thumbListView->setObjectName(QStringLiteral("thumbListView"));
    m_thumbListView->setModel(m_imageListModel);
    m_imageFilter = new DefaultImageFilter(this);
    m_thumbPreview = new ThumbImagePreviewWidget(this);
    m_thumbPreview->setObjectName(QStringLiteral("thumbPreview"));
    m_thumbPreview->setFilter(m_imageFilter);
    m_thumbListViewMediator =
        new ThumbListViewMediator(m_imageListModel, m_thumbListView, m_thumbPreview, this);
    m_anaglyphListView = new AnaglyphListView(this);
    m_anaglyphListView->setObjectName(QStringLiteral("anaglyphListView"));
    m_anaglyphListView->setModel(m_imageListModel);
    m_anaglyphPreview = new AnaglyphImagePreviewWidget(this);
    m_anaglyphPreview->setObjectName(QStringLiteral("anaglyphPreview"));

    createOverlays();

    m_thumbPreview->addAction(m_originalViewToggleAction);
    m_thumbPreview->addAction(m_bandingsToggleAction);
    m_thumbPreview->addAction(m_depthToggleAction);
    m_thumbPreview->addAction(m_bokehToggleAction);
    for (QAction* action : m_bokehPlugin->getActions())
        m_thumbPreview->addAction(action);

    connect(m_originalViewToggleAction, &QAction::toggled, this, [this](bool checked) {
        if (checked)
            m_thumbListViewMediator->setPreviewMode(NORMAL);
    });
    connect(m_bandingsToggleAction, &QAction::toggled, this, [this](bool checked) {
        if (checked)
            m_thumbListViewMediator->setPreviewMode(NORMAL);
        m_bandingsToolPlugin->setEnabled(checked);
    });
    new ToolActionMediator(m_originalViewToggleAction, m_bandingsToggleAction, m_depthToggleAction,
                           m_bokehToggleAction, this);

    m_sequenceInfo = new SequenceInfoWidget(this);
    m_sequenceInfo->setObjectName(QStringLiteral("sequenceInfo"));
    const auto showFileName = [this](AbstractImageListView* strip) {
        return [this, strip](const QModelIndex& index) {
            m_sequenceInfo->setFileName(index.isValid() ? strip->model()->itemFromIndex(index)->fileName()
                                                        : QString());
        };
    };
    connect(m_thumbListView, &AbstractImageListView::mouseHoverIndexChanged, this,
            showFileName(m_thumbListView));
    connect(m_thumbListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_sequenceInfo->setSelectedCount(int(m_thumbListView->selectionModel()->selectedIndexes().size()));
    });
    connect(m_anaglyphListView, &AbstractImageListView::mouseHoverIndexChanged, this,
            showFileName(m_anaglyphListView));

    m_compositePreview = new CompositeImagePreviewWidget(m_thumbPreview, m_anaglyphPreview, this);
    m_compositePreview->setObjectName(QStringLiteral("compositePreview"));
    m_compositePreview->setContentsMargins(5, 5, 5, 0);
    connect(m_singleViewAction, &QAction::triggered, this,
            [this] { m_compositePreview->setPreviewMode(FIRST); });
    connect(m_anaglyphViewAction, &QAction::triggered, this,
            [this] { m_compositePreview->setPreviewMode(SECOND); });
    connect(m_compositePreview, &DualImagePreviewWidget::previewModeChanged, this, [this](PreviewMode mode) {
        if (mode == FIRST)
            m_singleViewAction->setChecked(true);
        else if (mode == SECOND)
            m_anaglyphViewAction->setChecked(true);
    });

    m_compositeListView = new CompositeImageListViewWidget(m_thumbListView, m_anaglyphListView,
                                                           {m_loadImagesAction, m_addImagesAction},
                                                           {m_singleViewAction, m_anaglyphViewAction}, this);
    m_compositeListView->setObjectName(QStringLiteral("compositeListView"));
}

// The tools drawn over the two previews, in the order they paint.
void TessaloomWindow::createOverlays() {
    m_bandingsToolPlugin = new BandingsToolPlugin(this);
    m_thumbPreview->addPlugin(m_bandingsToolPlugin);
    m_statusMessagePlugin = new StatusMessagePlugin(this);
    m_statusMessagePlugin->setEnabled(false);
    m_thumbPreview->addPlugin(m_statusMessagePlugin);
    m_thumbMarginsPlugin = new MarginsPlugin(this);
    m_thumbMarginsPlugin->setEnabled(true);
    m_thumbPreview->addPlugin(m_thumbMarginsPlugin);
    m_bokehPlugin = new BokehPlugin(this);
    m_thumbPreview->addPlugin(m_bokehPlugin);

    m_anaglyphMarginsPlugin = new MarginsPlugin(this);
    m_anaglyphMarginsPlugin->setEnabled(true);
    m_anaglyphPreview->addPlugin(m_anaglyphMarginsPlugin);
    m_depthToolPlugin = new DepthToolPlugin(this);
    const SessionSettings* settings = SessionSettings::instance();
    const uint maxParallax =
        settings ? settings->value(SessionProperties::Options::DEPTH_TOOL_MAX_PARALLAX).toUInt() : 5;
    m_depthToolPlugin->setMaxParallax(static_cast<std::uint16_t>(maxParallax));
    m_anaglyphPreview->addPlugin(m_depthToolPlugin);
    m_anaglyphPreview->setFilter(m_imageFilter);
}

void TessaloomWindow::createImageMediators() {
    new DepthViewMediator(m_depthToggleAction, m_thumbListViewMediator, m_statusMessagePlugin, this);
    m_bokehViewMediator = new BokehViewMediator(m_bokehPlugin, m_bokehToggleAction, m_thumbListViewMediator,
                                                m_statusMessagePlugin, m_bokehPlugin, m_imageFilter, this);
    m_anaglyphListViewMediator =
        new AnaglyphListViewMediator(m_imageListModel, m_anaglyphListView, m_anaglyphPreview, this);
    new AnaglyphListDepthToolMediator(m_imageListModel, m_anaglyphListView, m_depthToolPlugin, this);
    m_compositeListViewMediator =
        new CompositeImageListViewMediator(m_compositeListView, m_compositePreview, this);
}

QWidget* TessaloomWindow::createCentralWidget() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    grid->addWidget(m_leftSidebar, 0, 0);
    grid->addWidget(m_tabWidget, 0, 1);
    grid->addWidget(m_rightSidebar, 0, 2);
    grid->addWidget(m_sequenceInfo, 1, 0, 1, 3);
    grid->addWidget(m_compositeListView, 2, 0, 1, 3);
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
    connect(m_recentFilesMenu, &RecentFilesMenu::recentFileSelected, this,
            &TessaloomWindow::onRecentFileSelected);
    file->addMenu(m_recentFilesMenu);
    file->addAction(m_saveProjectAction);
    file->addAction(m_saveProjectAsAction);
    file->addSeparator();
    file->addAction(m_loadImagesAction);
    file->addAction(m_addImagesAction);
    file->addAction(m_loadInterlacedImageAction);
    file->addSeparator();
    file->addAction(m_depthPrecomputeAction);
    file->addAction(m_depthExportAction);
    file->addSeparator();
    file->addAction(m_bokehPrecomputeAction);
    file->addAction(m_bokehExportAction);
    file->addSeparator();
    file->addAction(m_quiltAction);
    file->addSeparator();
    file->addAction(m_exitAction);

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    tools->setObjectName(QStringLiteral("toolsMenu"));
    tools->addAction(m_interlaceAction);
    tools->addAction(m_simulateAction);
    tools->addSeparator();
    tools->addAction(m_opticalPitchTestAction);
    tools->addAction(m_mechanicalPitchTestAction);
    tools->addAction(m_stereoBaseAction);
    tools->addAction(m_depthOfFieldAction);
    tools->addSeparator();
    tools->addAction(m_optionsAction);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(m_aboutAction);
}

void TessaloomWindow::createToolbars() {
    m_fileToolbar = addToolBar(tr("File"));
    m_fileToolbar->setObjectName(QStringLiteral("fileToolbar"));
    m_fileToolbar->addActions(
        {m_newProjectAction, m_openProjectAction, m_saveProjectAction, m_saveProjectAsAction});

    m_toolsToolbar = addToolBar(tr("Tools"));
    m_toolsToolbar->setObjectName(QStringLiteral("toolsToolbar"));
    m_toolsToolbar->addSeparator();
    m_toolsToolbar->addAction(m_opticalPitchTestAction);
    m_toolsToolbar->addAction(m_mechanicalPitchTestAction);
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
    if (m_project)
        disconnect(m_project.get(), &ProjectData::saveRequest, this, &TessaloomWindow::updateTitle);
    m_project = project;
    updateTitle();
    if (!m_project)
        return;
    // The project marks itself unsaved before this hears of the edit.
    connect(m_project.get(), &ProjectData::saveRequest, this, &TessaloomWindow::updateTitle);
    fanOut();
}

QString TessaloomWindow::programTitle() {
    return QCoreApplication::applicationName() + ' ' + Config::getVersion().getStandardVersion();
}

// A project with a file is named by it, "[*]" showing its unsaved changes; a new one by the program.
void TessaloomWindow::updateTitle() {
    const QString path = m_project ? m_project->fileName() : QString();
    setWindowFilePath(path);
    if (path.isEmpty()) {
        setWindowModified(false);
        setWindowTitle(programTitle());
        return;
    }
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*] - ") + programTitle());
    setWindowModified(!m_project->saved());
}

void TessaloomWindow::onProjectSaved(const QString& path) {
    m_recentFilesMenu->adjustForCurrentFile(path);
    updateTitle();
}

void TessaloomWindow::fanOut() {
    const std::shared_ptr<FilesData> files = m_project->print()->image()->files();
    m_imageListModel->setModel(files, m_thumbListView->getVisibleIndices());
    m_thumbListView->setModel(m_imageListModel);
    m_anaglyphListView->setModel(m_imageListModel);
    if (m_imageListModel->rowCount() > 0)
        m_thumbListView->setCurrentIndex(m_imageListModel->index(0, 0));

    m_printPanel->setModel(m_project);
    m_simulationPanel->setModel(m_project);
    m_simulationView->setModel(m_project);
    m_saveProjectAction->setModel(m_project);
    m_saveProjectAsAction->setModel(m_project);
    m_depthOfFieldAction->setModel(m_project->depthOfField());
    m_stereoBaseAction->setModel(m_project->stereoBase());
    m_opticalPitchTestAction->setModel(m_project->opticalPitchTest());
    m_mechanicalPitchTestAction->setModel(m_project->mechanicalPitchTest());
    m_imageFilter->setModel(m_project->print());
    m_bandingsToggleAction->setModel(m_project->print());
    m_depthToolPlugin->setModel(m_project);
    m_bandingsToolPlugin->setModel(m_project->print());
    m_bokehPlugin->setModel(m_project);
    m_bokehViewMediator->setModel(m_project);
    for (ViewBatchAction* batch : std::initializer_list<ViewBatchAction*>{
             m_depthPrecomputeAction, m_depthExportAction, m_bokehPrecomputeAction, m_bokehExportAction})
        batch->setModel(files);
    m_bokehPrecomputeAction->setProject(m_project);
    m_bokehExportAction->setProject(m_project);
    m_thumbMarginsPlugin->setModel(m_project->print());
    m_anaglyphMarginsPlugin->setModel(m_project->print());
    m_loadImagesAction->setModel(m_project->print());
    m_addImagesAction->setModel(m_project->print());
    m_interlaceAction->setModel(m_project);
    m_loadInterlacedImageAction->setModel(m_project->simulation());
    m_simulateAction->setModel(m_project);
    m_simulateAction->setSimulationMediator(m_simulationMediator);
    m_sequenceInfo->setModel(files);
    m_quiltAction->setModel(m_project);
    m_quiltAction->setThumbListView(m_thumbListView);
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
        SimpleMessageBox::critical(this, tr("Error"), tr("Project file not found!"), QMessageBox::Ok,
                                   QMessageBox::Ok);
        return;
    }
    // A FIFO or a device would hold the window for good.
    const QString problem = RegularFile::problem(info.absoluteFilePath());
    if (!problem.isEmpty())
        qWarning().noquote() << "Cannot load project file" << info.absoluteFilePath() + ":" << problem;
    QFile file(info.absoluteFilePath());
    std::shared_ptr<ProjectData> loaded = problem.isEmpty() ? DataSerializer::loadProject(file) : nullptr;
    if (!loaded) {
        SimpleMessageBox::critical(this, tr("Error"), tr("Error loading project!"), QMessageBox::Ok,
                                   QMessageBox::Ok);
        return;
    }
    if (!confirmDiscardingChanges(tr("The project has not been saved. Discard changes?")))
        return;
    setModel(loaded);
    m_recentFilesMenu->adjustForCurrentFile(info.absoluteFilePath());
}

void TessaloomWindow::closeAnsweringYes() {
    if (m_waitingForJobs)
        return;
    if (RunningJobs::instance().count() > 0)
        return stopJobsThenClose();
    m_closeConfirmed = true;
    close();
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
    if (!confirmStoppingJobs())
        return;
    // The last job may have ended while the question was open.
    if (RunningJobs::instance().count() == 0) {
        event->accept();
        return;
    }
    stopJobsThenClose();
}

bool TessaloomWindow::confirmStoppingJobs() {
    return SimpleMessageBox::question(this, tr("Warning"), tr("A job is still running. Cancel it and exit?"),
                                      QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No) == QMessageBox::Yes;
}

// Interrupts the jobs and closes once the last has ended, showing a waiting
// dialog meanwhile; the event loop keeps running, so the jobs' last reports arrive.
// Closing the dialog, or its Cancel, gives up the wait and leaves the window open.
void TessaloomWindow::stopJobsThenClose() {
    m_waitingForJobs = true;
    auto controller = std::make_shared<StatusController>();
    auto* waiting = new WaitingWidget();
    waiting->setStatusController(controller);
    QPointer<SimpleDialog> dialog = new SimpleDialog(waiting, this);
    dialog->setWindowTitle(tr("Stopping jobs"));
    controller->setStatus(
        StatusBuilder::builder()->setMessage(tr("Waiting for running jobs to stop..."))->build());
    connect(waiting, &WaitingWidget::cancelRequested, dialog, &QWidget::close);
    connect(dialog, &SimpleDialog::cancelRequested, this, [this] { m_waitingForJobs = false; });
    // The dialog as context: a wait given up no longer closes the window.
    connect(
        &RunningJobs::instance(), &RunningJobs::allFinished, dialog,
        [this, dialog] {
            if (!m_waitingForJobs)
                return;
            m_waitingForJobs = false;
            m_closeConfirmed = true;
            if (dialog)
                dialog->close();
            close();
        },
        Qt::SingleShotConnection);
    RunningJobs::instance().interruptAll();
    dialog->show();
}
