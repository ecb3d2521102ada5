#include "tessaloom/gui/views/anaglyphimagepreviewwidget.h"

#include "common/imageutils.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QThreadPool>
#include <QtConcurrent>

namespace {
// The print stretches every view onto the same frame; the preview pairs the views the same way.
QImage stretchedTo(const QImage& image, QSize size) {
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

AnaglyphImagePreviewWidget::AnaglyphImagePreviewWidget(QWidget* parent)
    : ImagePreviewWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    createActions();
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, &AnaglyphImagePreviewWidget::imageGenerated);
}

AnaglyphImagePreviewWidget::~AnaglyphImagePreviewWidget() {
    // The task owns copies of its inputs; only its result would reach this widget.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

void AnaglyphImagePreviewWidget::setLeftImageBlob(const QByteArray& blob) {
    m_leftImageBlob = blob;
    generateImage();
}

void AnaglyphImagePreviewWidget::setRightImageBlob(const QByteArray& blob) {
    m_rightImageBlob = blob;
    generateImage();
}

void AnaglyphImagePreviewWidget::reset() {
    m_leftImageBlob.clear();
    m_rightImageBlob.clear();
    generateImage();
}

QList<QAction*> AnaglyphImagePreviewWidget::actions() const { return m_actionList; }

void AnaglyphImagePreviewWidget::setAnaglyphPreviewMode(const AnaglyphImagePreviewMode& mode) {
    m_mode = mode;
    generateImage();
}

void AnaglyphImagePreviewWidget::selectMode(AnaglyphImagePreviewMode mode) {
    m_mode = mode;
    generateImage();
}

QImage AnaglyphImagePreviewWidget::generateAnaglyh(const QByteArray& leftBlob, const QByteArray& rightBlob,
                                                   AnaglyphImagePreviewMode mode) {
    const QImage left = leftBlob.isEmpty() ? ImageUtils::NULL_IMAGE : ImageUtils::blobToImage(leftBlob);
    const QImage right = rightBlob.isEmpty() ? ImageUtils::NULL_IMAGE : ImageUtils::blobToImage(rightBlob);
    const auto combine = [mode](const QImage& l, const QImage& r) {
        switch (mode) {
        case GRAYSCALE: return ImageUtils::grayAnaglyph(l, r);
        case COLORED: return ImageUtils::colorAnaglyph(l, r);
        case OVERLAPPED: return ImageUtils::mix(l, r, 0.5);
        case BALANCED:
        default: return ImageUtils::balancedAnaglyph(l, r);
        }
    };
    if (!left.isNull() && !right.isNull())
        return combine(left, stretchedTo(right, left.size()));
    if (left.isNull())
        return right.isNull() ? QImage() : combine(right, right);
    return combine(left, left);
}

void AnaglyphImagePreviewWidget::generateImage() {
    if (m_watcher.isRunning()) {
        m_updateRequired = true;
        return;
    }
    m_updateRequired = false;
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                          &AnaglyphImagePreviewWidget::generateAnaglyh, m_leftImageBlob,
                                          m_rightImageBlob, m_mode));
}

void AnaglyphImagePreviewWidget::imageGenerated() {
    const QImage image = m_watcher.future().result();
    if (image.isNull())
        resetImage();
    else
        setImage(image);
    emit anaglyphShown();
    if (m_updateRequired)
        generateImage();
}

void AnaglyphImagePreviewWidget::createActions() {
    auto* group = new QActionGroup(this);
    const auto make = [this, group](const QString& icon, const QString& tip, AnaglyphImagePreviewMode mode) {
        auto* action = new QAction(QIcon::fromTheme(icon), tip, this);
        action->setToolTip(tip);
        group->addAction(action);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, mode] { selectMode(mode); });
        m_actionList.append(action);
        return action;
    };
    m_colorAction = make("anaglyph", tr("Color anaglyph"), BALANCED);
    m_grayAction = make("gray-anaglyph", tr("Grayscale anaglyph"), GRAYSCALE);
    m_overlappedAction = make("overlapped-images", tr("Overlapped images"), OVERLAPPED);
    m_colorAction->setChecked(true);
}
