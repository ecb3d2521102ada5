/*
 * Declares the program's top-level window and the state that outlasts a single call: the project,
 * its path, the simulation hub and the flags used around loading and closing. The project and the
 * hub are held by std::shared_ptr, so other holders can keep them alive, while actions, views,
 * mediators, plugins and panels are plain pointers that start null. Component types are only
 * forward declared, so a source file that calls through one of these pointers must include that
 * type's own header.
 */
#pragma once

#include "common/gui/simplemainwindow.h"

#include <QString>

#include <memory>

class AboutAction;
class AddImagesAction;
class AnaglyphImagePreviewWidget;
class AnaglyphListView;
class AnaglyphListViewMediator;
class BandingsToggleAction;
class BandingsToolPlugin;
class BokehExportAction;
class BokehPlugin;
class BokehPrecomputeAction;
class BokehToggleAction;
class BokehViewMediator;
class CompositeImageListViewMediator;
class CompositeImageListViewWidget;
class CompositeImagePreviewWidget;
class CreateInterlacedImageAction;
class DefaultImageFilter;
class DepthExportAction;
class DepthOfFieldAction;
class DepthPrecomputeAction;
class DepthToggleAction;
class DepthToolPlugin;
class ImageListViewModel;
class LoadInterlacedImageAction;
class LoadImagesAction;
class LoadInterlacedImageAction;
class MarginsPlugin;
class MechanicalPitchTestAction;
class OpenQuiltWindowAction;
class OpticalPitchTestAction;
class OptionsAction;
class OriginalViewToggleAction;
class PrintMenuBar;
class ProjectData;
class QAction;
class QTabWidget;
class QToolBar;
class RecentFilesMenu;
class SaveProjectAction;
class SaveProjectAsAction;
class SequenceInfoWidget;
class SidebarScrollArea;
class SimulateAction;
class SimulationMediator;
class SimulationMenuBar;
class SimulationRenderWidget;
class StatusMessagePlugin;
class StereoBaseAction;
class ThumbImagePreviewWidget;
class ThumbListView;
class ThumbListViewMediator;
class VideoTabWidget;

// The program's one main window. Owns the current project and hands it, or the
// part each one observes, to every component; runs new, open, recent, save and
// the questions before unsaved work or running jobs are lost. GUI thread only.
class TessaloomWindow final : public SimpleMainWindow {
    Q_OBJECT
public:
    explicit TessaloomWindow(const QString& projectPath, QWidget* parent = nullptr);
    // After the destructor body, members go in reverse order of declaration, so the reference in
    // m_project is dropped before the one in m_simulationMediator. Child objects still alive are
    // deleted later, by the Qt base class, and must not reach back into these members from their
    // own destructors.
    ~TessaloomWindow() override;

    void setModel(const std::shared_ptr<ProjectData>& project);
    // Returns a copy of the pointer, so a caller who keeps it also keeps that project alive after
    // the window has moved on to another. Fetch it anew rather than storing it when the current
    // project is wanted.
    std::shared_ptr<ProjectData> project() const { return m_project; }
    // The one simulation hub that the live view, the simulate action and the tool jobs share.
    std::shared_ptr<SimulationMediator> simulationMediator() const { return m_simulationMediator; }
    void loadFile(const QString& path);
    // Closes as a closing whose every question is answered Yes: unsaved
    // changes are dropped, running jobs interrupted and waited for.
    void closeAnsweringYes();

public slots:
    void onNewProjectAction();
    void onOpenProjectAction();
    void onExitAction();
    void onRecentFileSelected(const QString& path);

protected:
    // Qt calls this for a click on the title bar's close button as well as for close(). Ignoring
    // the event keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // Qt can deliver this more than once, for instance after a hide and a new show, so work meant
    // for the first show needs a guard.
    void showEvent(QShowEvent* event) override;

private:
    // The create steps that return void take no arguments and share results through the member
    // pointers. A step that reads a pointer must run after the one that sets it, or it finds null.
    void createActions();
    void createComponents();
    void createImageComponents();
    void createOverlays();
    void createImageMediators();
    void createMenus();
    void createToolbars();
    QWidget* createCentralWidget();
    void fanOut();

    // Static, so it cannot read m_projectPath or other state of the window.
    static QString programTitle();
    void updateTitle();
    // An ordinary method, not a slot: connect it by member pointer or lambda from inside the
    // class, since a SLOT() string would not find it.
    void onProjectSaved(const QString& path);
    bool confirmDiscardingChanges(const QString& question);
    bool confirmStoppingJobs();
    void stopJobsThenClose();

    std::shared_ptr<SimulationMediator> m_simulationMediator;
    std::shared_ptr<ProjectData> m_project;
    // Held apart from m_project, so replacing the project does not change it; the two must be kept
    // in step.
    QString m_projectPath;
    // These flags are members so that their values survive from one event to the next. They are
    // plain bools without a lock, which relies on access from the GUI thread alone.
    bool m_loadScheduled = false;
    bool m_closeConfirmed = false;
    bool m_waitingForJobs = false;

    // Raw pointers delete nothing when the window goes, so each object's lifetime has to be
    // settled elsewhere, such as by a Qt parent.
    DepthPrecomputeAction* m_depthPrecomputeAction = nullptr;
    DepthExportAction* m_depthExportAction = nullptr;
    BokehPrecomputeAction* m_bokehPrecomputeAction = nullptr;
    BokehExportAction* m_bokehExportAction = nullptr;
    QAction* m_newProjectAction = nullptr;
    QAction* m_openProjectAction = nullptr;
    SaveProjectAction* m_saveProjectAction = nullptr;
    SaveProjectAsAction* m_saveProjectAsAction = nullptr;
    LoadImagesAction* m_loadImagesAction = nullptr;
    AddImagesAction* m_addImagesAction = nullptr;
    CreateInterlacedImageAction* m_interlaceAction = nullptr;
    LoadInterlacedImageAction* m_loadInterlacedImageAction = nullptr;
    QAction* m_exitAction = nullptr;
    OpenQuiltWindowAction* m_quiltAction = nullptr;
    OpticalPitchTestAction* m_opticalPitchTestAction = nullptr;
    MechanicalPitchTestAction* m_mechanicalPitchTestAction = nullptr;
    StereoBaseAction* m_stereoBaseAction = nullptr;
    DepthOfFieldAction* m_depthOfFieldAction = nullptr;
    SimulateAction* m_simulateAction = nullptr;
    AboutAction* m_aboutAction = nullptr;
    OptionsAction* m_optionsAction = nullptr;
    OriginalViewToggleAction* m_originalViewToggleAction = nullptr;
    BandingsToggleAction* m_bandingsToggleAction = nullptr;
    DepthToggleAction* m_depthToggleAction = nullptr;
    BokehToggleAction* m_bokehToggleAction = nullptr;
    QAction* m_singleViewAction = nullptr;
    QAction* m_anaglyphViewAction = nullptr;

    ImageListViewModel* m_imageListModel = nullptr;
    ThumbListView* m_thumbListView = nullptr;
    DefaultImageFilter* m_imageFilter = nullptr;
    ThumbImagePreviewWidget* m_thumbPreview = nullptr;
    ThumbListViewMediator* m_thumbListViewMediator = nullptr;
    BandingsToolPlugin* m_bandingsToolPlugin = nullptr;
    StatusMessagePlugin* m_statusMessagePlugin = nullptr;
    // Shares its type with m_anaglyphMarginsPlugin, so the compiler will not notice if the two are
    // swapped.
    MarginsPlugin* m_thumbMarginsPlugin = nullptr;
    BokehPlugin* m_bokehPlugin = nullptr;
    BokehViewMediator* m_bokehViewMediator = nullptr;
    MarginsPlugin* m_anaglyphMarginsPlugin = nullptr;
    DepthToolPlugin* m_depthToolPlugin = nullptr;
    AnaglyphListView* m_anaglyphListView = nullptr;
    AnaglyphImagePreviewWidget* m_anaglyphPreview = nullptr;
    SequenceInfoWidget* m_sequenceInfo = nullptr;
    CompositeImagePreviewWidget* m_compositePreview = nullptr;
    CompositeImageListViewWidget* m_compositeListView = nullptr;
    AnaglyphListViewMediator* m_anaglyphListViewMediator = nullptr;
    CompositeImageListViewMediator* m_compositeListViewMediator = nullptr;
    PrintMenuBar* m_printPanel = nullptr;
    SimulationMenuBar* m_simulationPanel = nullptr;
    VideoTabWidget* m_videoTab = nullptr;
    SimulationRenderWidget* m_simulationView = nullptr;
    SidebarScrollArea* m_leftSidebar = nullptr;
    SidebarScrollArea* m_rightSidebar = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    RecentFilesMenu* m_recentFilesMenu = nullptr;
    QToolBar* m_fileToolbar = nullptr;
    QToolBar* m_toolsToolbar = nullptr;
};
