#include "tessaloom/gui/views/dualimagepreviewwidget.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"
#include "tessaloom/gui/views/imagesyncmediator.h"

#include <QAction>
#include <QIcon>

DualImagePreviewWidget::DualImagePreviewWidget(ImagePreviewWidget* firstPreview,
                                               ImagePreviewWidget* secondPreview, QWidget* parent)
    : QWidget(parent)
    , m_firstPreview(firstPreview)
    , m_secondPreview(secondPreview) {
    m_syncMediator = new ImageSyncMediator(m_firstPreview, m_secondPreview, this);
    connect(m_firstPreview, &ImagePreviewWidget::viewUpdated, this, &DualImagePreviewWidget::updateView);
    createActions();
}

DualImagePreviewWidget::~DualImagePreviewWidget() = default;

void DualImagePreviewWidget::fit() { m_syncMediator->fit(); }

void DualImagePreviewWidget::updateView() {
    m_zoomInAction->setEnabled(m_firstPreview->isZoomInActionEnabled());
    m_zoomOutAction->setEnabled(m_firstPreview->isZoomOutActionEnabled());
    m_fitAction->setEnabled(m_firstPreview->isFitActionEnabled());
    m_maximizeAction->setEnabled(m_firstPreview->isMaximizeActionEnabled());
}

QList<QAction*> DualImagePreviewWidget::zoomActions() const {
    return {m_zoomInAction, m_zoomOutAction, m_fitAction, m_maximizeAction};
}

void DualImagePreviewWidget::createActions() {
    const auto make = [this](const QString& icon, const QString& tip, void (ImageSyncMediator::*command)()) {
        auto* action = new QAction(QIcon::fromTheme(icon), tip, this);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, m_syncMediator, command);
        return action;
    };
    m_zoomInAction = make("zoom-in", tr("Zoom in"), &ImageSyncMediator::zoomIn);
    m_zoomInAction->setShortcut(QKeySequence::ZoomIn);
    m_zoomOutAction = make("zoom-out", tr("Zoom out"), &ImageSyncMediator::zoomOut);
    m_zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    m_fitAction = make("zoom-fit-best", tr("Fit"), &ImageSyncMediator::fit);
    m_maximizeAction = make("zoom-original", tr("Actual size"), &ImageSyncMediator::maximize);
    updateView();
}
