#include "tessaloom/gui/panels/videotabwidget.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/splitimagepreviewwidget.h"

#include "video/videoreader.h"

#include "common/config.h"
#include "common/gui/fileutils.h"
#include "common/gui/simpledialog.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/waitingwidget.h"
#include "common/sessionproperties.h"
#include "common/statuscontroller.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace {
int clampedIndex(int index, const VideoTabWidget::Frames& frames) {
    return std::min(index, static_cast<int>(frames.size()) - 1);
}
} // namespace

VideoTabWidget::VideoTabWidget(QWidget* parent)
    : QWidget(parent) {
    m_preview1 = new ImagePreviewWidget(this);
    m_preview2 = new ImagePreviewWidget(this);
    m_splitPreview = new SplitImagePreviewWidget(m_preview1, m_preview2, this);
    m_splitPreview->setPreviewMode(FIRST);
    createToolbar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitPreview, 1);

    connect(m_frameSlider, &QSlider::valueChanged, this, &VideoTabWidget::displayFrame);
    connect(&m_loadWatcher1, &QFutureWatcherBase::finished, this, &VideoTabWidget::onFrames1Loaded);
    connect(&m_loadWatcher2, &QFutureWatcherBase::finished, this, &VideoTabWidget::onFrames2Loaded);
    connect(&m_displayWatcher1, &QFutureWatcherBase::finished, this, &VideoTabWidget::onDisplayFinished1);
    connect(&m_displayWatcher2, &QFutureWatcherBase::finished, this, &VideoTabWidget::onDisplayFinished2);
}

// Loads and scales under way end on their own; their results go with the watchers.
VideoTabWidget::~VideoTabWidget() = default;

void VideoTabWidget::createToolbar() {
    QToolBar* toolbar = m_splitPreview->toolbar();
    toolbar->setMovable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->addSeparator();

    const auto modeAction = [this](const char* icon, const QString& text, const QString& tip,
                                   const char* name) {
        auto* action = new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), text, this);
        action->setToolTip(tip);
        action->setCheckable(true);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    m_image1Action = modeAction("image-1", tr("Image 1"), tr("Image 1"), "videoImage1Action");
    m_image2Action = modeAction("image-2", tr("Image 2"), tr("Image 2"), "videoImage2Action");
    m_horizontalSplitAction = modeAction("image-h-split", tr("Horizontal Split"), tr("Horizontal split"),
                                         "videoHorizontalSplitAction");
    m_verticalSplitAction =
        modeAction("image-v-split", tr("Vertical Split"), tr("Vertical split"), "videoVerticalSplitAction");
    m_image1Action->setChecked(true);
    connect(m_image1Action, &QAction::triggered, this, [this] { m_splitPreview->setPreviewMode(FIRST); });
    connect(m_image2Action, &QAction::triggered, this, [this] { m_splitPreview->setPreviewMode(SECOND); });
    connect(m_horizontalSplitAction, &QAction::triggered, this, [this] {
        m_splitPreview->setSplitOrientation(HORIZONTAL_SPLIT);
        m_splitPreview->setSplitValue(0.5);
    });
    connect(m_verticalSplitAction, &QAction::triggered, this, [this] {
        m_splitPreview->setSplitOrientation(VERTICAL_SPLIT);
        m_splitPreview->setSplitValue(0.5);
    });
    auto* group = new QActionGroup(this);
    for (QAction* action : {m_image1Action, m_image2Action, m_horizontalSplitAction, m_verticalSplitAction}) {
        group->addAction(action);
        toolbar->addAction(action);
    }

    m_frameSlider = new QSlider(Qt::Horizontal, this);
    m_frameSlider->setObjectName(QStringLiteral("videoFrameSlider"));
    m_frameSlider->setRange(0, 0);
    m_frameSlider->setEnabled(false);
    m_frameSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(m_frameSlider);

    m_hamburgerMenu = new QMenu(this);
    m_fileFilter = tr("Video and Images (*.webm *.mp4 *.jpg *.jpeg *.png *.tiff *.tif);;"
                      "Video files (*.webm *.mp4);;Image sequences (*.jpg *.jpeg *.png *.tiff *.tif)");
    auto* load1 = new QAction(QIcon::fromTheme(QStringLiteral("image-1")), tr("Load video 1..."), this);
    auto* load2 = new QAction(QIcon::fromTheme(QStringLiteral("image-2")), tr("Load video 2..."), this);
    load1->setObjectName(QStringLiteral("loadVideo1Action"));
    load2->setObjectName(QStringLiteral("loadVideo2Action"));
    connect(load1, &QAction::triggered, this, [this] { chooseFiles(1, tr("Load video 1")); });
    connect(load2, &QAction::triggered, this, [this] { chooseFiles(2, tr("Load video 2")); });
    m_hamburgerMenu->addAction(load1);
    m_hamburgerMenu->addAction(load2);

    auto* other = new QToolButton(this);
    other->setIcon(QIcon::fromTheme(QStringLiteral("hamburger-menu")));
    other->setToolTip(tr("Other..."));
    other->setMenu(m_hamburgerMenu);
    other->setPopupMode(QToolButton::InstantPopup);
    toolbar->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    toolbar->addWidget(other);
}

void VideoTabWidget::addHamburgerMenuAction(QAction* action) { m_hamburgerMenu->addAction(action); }

void VideoTabWidget::chooseFiles(int view, const QString& title) {
    const QStringList paths = FileUtils::getOpenFiles(this, title, Config::getSettingsFile(),
                                                      SessionProperties::Files::LAST_OPEN_DIR, m_fileFilter);
    loadFiles(view, paths);
}

void VideoTabWidget::loadFiles(int view, const QStringList& paths) {
    if (paths.isEmpty())
        return;
    const QString suffix = QFileInfo(paths.first()).suffix().toLower();
    const bool video = suffix == QStringLiteral("webm") || suffix == QStringLiteral("mp4");
    if (view == 1) {
        if (video)
            loadVideoFile(paths.first());
        else
            loadImageSequence(paths);
        return;
    }
    const QString first = paths.first();
    startLoad(2, video ? Loader([first](std::shared_ptr<StatusController> controller) {
                  return VideoReader::readVideoFile(first, std::move(controller));
              })
                       : Loader([paths](std::shared_ptr<StatusController> controller) {
                             return VideoReader::readImageSequence(paths, std::move(controller));
                         }));
}

void VideoTabWidget::loadVideoFile(const QString& path) {
    startLoad(1, [path](std::shared_ptr<StatusController> controller) {
        return VideoReader::readVideoFile(path, std::move(controller));
    });
}

void VideoTabWidget::loadImageSequence(const QStringList& paths) {
    startLoad(1, [paths](std::shared_ptr<StatusController> controller) {
        return VideoReader::readImageSequence(paths, std::move(controller));
    });
}

void VideoTabWidget::startLoad(int view, Loader loader) {
    QFutureWatcher<LoadResult>& watcher = loadWatcherOf(view);
    if (m_loadPending[view - 1]) {
        // Its result is never shown: the new future replaces it on the watcher.
        controllerOf(view)->interrupt();
        watcher.waitForFinished();
    }
    auto controller = std::make_shared<StatusController>();
    controllerOf(view) = controller;

    auto* waiting = new WaitingWidget(this);
    waiting->setStatusController(controller);
    auto* dialog = new SimpleDialog(waiting, this);
    dialog->setWindowTitle(tr("Loading video"));
    dialog->setWindowIcon(QIcon::fromTheme(QStringLiteral("video")));
    dialog->setModal(true);
    connect(dialog, &SimpleDialog::cancelRequested, waiting, &WaitingWidget::onCancelButtonPressed);
    connect(&watcher, &QFutureWatcherBase::started, dialog, &QWidget::show);
    connect(&watcher, &QFutureWatcherBase::finished, dialog, &QWidget::close);

    framesOf(view).clear();
    updateSliderState();
    m_loadPending[view - 1] = true;
    watcher.setFuture(QtConcurrent::run(std::move(loader), controller));
}

void VideoTabWidget::onFrames1Loaded() { onFramesLoaded(1); }

void VideoTabWidget::onFrames2Loaded() { onFramesLoaded(2); }

void VideoTabWidget::onFramesLoaded(int view) {
    // Read first: the waiting window interrupts the controller when it closes after this.
    const bool cancelled = controllerOf(view)->isInterrupted();
    m_loadPending[view - 1] = false;
    QFuture<LoadResult> future = loadWatcherOf(view).future();
    if (future.resultCount() == 0)
        return;
    LoadResult result = future.takeResult();
    if (result) {
        if (view == 1)
            setFrames1(std::move(*result));
        else
            setFrames2(std::move(*result));
        return;
    }
    if (!cancelled)
        SimpleMessageBox::critical(this, tr("Load Error"), result.error(), QMessageBox::Ok, QMessageBox::Ok);
    previewOf(view)->resetImage();
    updateSliderState();
}

void VideoTabWidget::setFrames(Frames frames) { setFrames1(std::move(frames)); }

void VideoTabWidget::setFrames1(Frames frames) { setViewFrames(1, std::move(frames)); }

void VideoTabWidget::setFrames2(Frames frames) { setViewFrames(2, std::move(frames)); }

void VideoTabWidget::setViewFrames(int view, Frames frames) {
    framesOf(view) = std::move(frames);
    updateSliderRange();
    updateSliderState();
    if (view == 1) {
        m_image1Action->setChecked(true);
        m_splitPreview->setPreviewMode(FIRST);
    }
    m_splitPreview->fit();
    {
        const QSignalBlocker blocker(m_frameSlider);
        m_frameSlider->setValue(0);
    }
    if (!m_frames1.empty() || !m_frames2.empty()) {
        m_requestedFrame = 0;
        if (!m_displayPending[0] && !m_displayPending[1])
            startDisplay(0);
    }
    if (view == 1)
        emit frames1Loaded();
    else
        emit frames2Loaded();
    QTimer::singleShot(0, this, [this, view] {
        if (!framesOf(view).empty() && previewOf(view)->isFitToWindow())
            previewOf(view)->updateView();
    });
}

void VideoTabWidget::updateSliderRange() {
    const auto count = static_cast<int>(std::max(m_frames1.size(), m_frames2.size()));
    const int maximum = count > 0 ? count - 1 : 0;
    const QSignalBlocker blocker(m_frameSlider);
    m_frameSlider->setMaximum(maximum);
    m_frameSlider->setValue(std::min(m_frameSlider->value(), maximum));
}

void VideoTabWidget::updateSliderState() {
    const bool loading = m_loadPending[0] || m_loadPending[1];
    m_frameSlider->setEnabled(!loading && (!m_frames1.empty() || !m_frames2.empty()));
}

void VideoTabWidget::displayFrame(int index) {
    if ((m_frames1.empty() && m_frames2.empty()) || index < 0)
        return;
    m_requestedFrame = index;
    if (!m_displayPending[0] && !m_displayPending[1])
        startDisplay(index);
}

void VideoTabWidget::startDisplay(int index) {
    m_currentFrame = index;
    {
        const QSignalBlocker blocker(m_frameSlider);
        m_frameSlider->setValue(index);
    }
    for (int view : {1, 2}) {
        const Frames& frames = framesOf(view);
        if (frames.empty())
            continue;
        const QImage& frame = frames[static_cast<std::size_t>(clampedIndex(index, frames))];
        ImagePreviewWidget* preview = previewOf(view);
        if (preview->isFitToWindow()) {
            preview->setImage(frame);
            continue;
        }
        const double zoom = preview->currentScale();
        const QSize size(static_cast<int>(frame.width() * zoom), static_cast<int>(frame.height() * zoom));
        m_displayPending[view - 1] = true;
        displayWatcherOf(view).setFuture(QtConcurrent::run(
            [frame, size] { return frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation); }));
    }
}

void VideoTabWidget::onDisplayFinished1() { onDisplayFinished(1); }

void VideoTabWidget::onDisplayFinished2() { onDisplayFinished(2); }

void VideoTabWidget::onDisplayFinished(int view) {
    m_displayPending[view - 1] = false;
    QFuture<QImage> future = displayWatcherOf(view).future();
    const QImage scaled = future.resultCount() > 0 ? future.result() : QImage();
    const Frames& frames = framesOf(view);
    if (!frames.empty())
        previewOf(view)->setPreScaledImage(
            frames[static_cast<std::size_t>(clampedIndex(m_currentFrame, frames))], scaled);
    const int other = view == 1 ? 2 : 1;
    if (m_currentFrame != m_requestedFrame && !m_displayPending[other - 1])
        startDisplay(m_requestedFrame);
}
