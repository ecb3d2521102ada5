#include "tessaloom/gui/views/compositeimagelistviewmediator.h"

#include "tessaloom/gui/views/compositeimagelistviewwidget.h"
#include "tessaloom/gui/views/dualimagepreviewwidget.h"

// The echo stops because each side ignores a mode it already shows.
CompositeImageListViewMediator::CompositeImageListViewMediator(CompositeImageListViewWidget* listWidget,
                                                               DualImagePreviewWidget* previewWidget,
                                                               QObject* parent)
    : QObject(parent)
    , m_listWidget(listWidget)
    , m_previewWidget(previewWidget) {
    connect(m_listWidget, &CompositeImageListViewWidget::previewModeChanged, m_previewWidget,
            [this](const PreviewMode& mode) { m_previewWidget->setPreviewMode(mode); });
    connect(m_previewWidget, &DualImagePreviewWidget::previewModeChanged, m_listWidget,
            [this](PreviewMode mode) { m_listWidget->setPreviewMode(mode); });
}

CompositeImageListViewMediator::~CompositeImageListViewMediator() = default;
