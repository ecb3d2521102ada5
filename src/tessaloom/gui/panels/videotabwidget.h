#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

class ImagePreviewWidget;
class QAction;
class QMenu;
class QSlider;
class SplitImagePreviewWidget;
class StatusController;

// The video comparison tab: two frame sequences, each read from a video or a
// set of images, in one split preview with a movable divider, stepped through
// together by one slider. Loading runs on the pool under a modal "Loading
// video" window; frames shown at a fixed zoom are scaled on the pool too, and
// only the latest requested frame waits meanwhile. GUI thread only.
class VideoTabWidget final : public QWidget {
    Q_OBJECT
public:
    using Frames = std::vector<QImage>;
    using LoadResult = std::expected<Frames, QString>;
    using Loader = std::function<LoadResult(std::shared_ptr<StatusController>)>;

    explicit VideoTabWidget(QWidget* parent = nullptr);
    ~VideoTabWidget() override;

    // Shows the frames as view 1.
    void setFrames(Frames frames);
    void addHamburgerMenuAction(QAction* action);

    // Reads the chosen files into a view (1 or 2): the first file alone when it
    // is an ".mp4" or ".webm" video, otherwise all of them as one sequence.
    void loadFiles(int view, const QStringList& paths);
    // Runs the loader for a view on the pool under the "Loading video" window;
    // a load of that view still running is interrupted and waited for first.
    void startLoad(int view, Loader loader);

    const Frames& frames1() const { return m_frames1; }
    const Frames& frames2() const { return m_frames2; }
    QSlider* frameSlider() const { return m_frameSlider; }
    SplitImagePreviewWidget* splitPreview() const { return m_splitPreview; }
    ImagePreviewWidget* preview1() const { return m_preview1; }
    ImagePreviewWidget* preview2() const { return m_preview2; }
    QAction* image1Action() const { return m_image1Action; }
    QAction* image2Action() const { return m_image2Action; }
    QAction* horizontalSplitAction() const { return m_horizontalSplitAction; }
    QAction* verticalSplitAction() const { return m_verticalSplitAction; }
    QMenu* hamburgerMenu() const { return m_hamburgerMenu; }
    // True from the start of a load or a scale of either view until its result is handled.
    bool isBusy() const {
        return m_loadPending[0] || m_loadPending[1] || m_displayPending[0] || m_displayPending[1];
    }

signals:
    void frames1Loaded();
    void frames2Loaded();

private:
    void createToolbar();
    void chooseFiles(int view, const QString& title);
    void loadVideoFile(const QString& path);
    void loadImageSequence(const QStringList& paths);
    void onFrames1Loaded();
    void onFrames2Loaded();
    void onFramesLoaded(int view);
    void setFrames1(Frames frames);
    void setFrames2(Frames frames);
    void setViewFrames(int view, Frames frames);
    void displayFrame(int index);
    void startDisplay(int index);
    void onDisplayFinished1();
    void onDisplayFinished2();
    void onDisplayFinished(int view);
    void updateSliderRange();
    void updateSliderState();

    Frames& framesOf(int view) { return view == 1 ? m_frames1 : m_frames2; }
    ImagePreviewWidget* previewOf(int view) const { return view == 1 ? m_preview1 : m_preview2; }
    QFutureWatcher<LoadResult>& loadWatcherOf(int view) {
        return view == 1 ? m_loadWatcher1 : m_loadWatcher2;
    }
    QFutureWatcher<QImage>& displayWatcherOf(int view) {
        return view == 1 ? m_displayWatcher1 : m_displayWatcher2;
    }
    std::shared_ptr<StatusController>& controllerOf(int view) {
        return view == 1 ? m_statusController1 : m_statusController2;
    }

    QFutureWatcher<LoadResult> m_loadWatcher1;
    QFutureWatcher<LoadResult> m_loadWatcher2;
    QFutureWatcher<QImage> m_displayWatcher1;
    QFutureWatcher<QImage> m_displayWatcher2;
    Frames m_frames1;
    Frames m_frames2;
    int m_currentFrame = 0;
    int m_requestedFrame = 0;
    std::shared_ptr<StatusController> m_statusController1;
    std::shared_ptr<StatusController> m_statusController2;
    SplitImagePreviewWidget* m_splitPreview = nullptr;
    ImagePreviewWidget* m_preview1 = nullptr;
    ImagePreviewWidget* m_preview2 = nullptr;
    QMenu* m_hamburgerMenu = nullptr;
    QSlider* m_frameSlider = nullptr;
    QAction* m_image1Action = nullptr;
    QAction* m_image2Action = nullptr;
    QAction* m_horizontalSplitAction = nullptr;
    QAction* m_verticalSplitAction = nullptr;
    QString m_fileFilter;
    // Set when a view's watcher is given a task, cleared when its result is handled; a
    // finished task whose signal is still queued counts as running.
    bool m_loadPending[2] = {false, false};
    bool m_displayPending[2] = {false, false};
};
