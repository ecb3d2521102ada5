#include "tessaloom/gui/views/imagesyncmediator.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"

#include <QScrollBar>

ImageSyncMediator::ImageSyncMediator(ImagePreviewWidget* first, ImagePreviewWidget* second, QObject* parent)
    : QObject(parent)
    , m_first(first)
    , m_second(second) {
    couple(m_first, m_second);
    couple(m_second, m_first);
    mirror(m_first->horizontalScrollBar(), m_second->horizontalScrollBar());
    mirror(m_first->verticalScrollBar(), m_second->verticalScrollBar());
    mirror(m_second->horizontalScrollBar(), m_first->horizontalScrollBar());
    mirror(m_second->verticalScrollBar(), m_first->verticalScrollBar());
}

ImageSyncMediator::~ImageSyncMediator() = default;

void ImageSyncMediator::couple(ImagePreviewWidget* source, ImagePreviewWidget* target) {
    connect(source, &ImagePreviewWidget::aboutToWheelZoom, this,
            [this, target](double factor, QPointF point) {
                m_mirroring = false;
                target->scaleImageAtPoint(factor, point);
            });
    connect(source, &ImagePreviewWidget::wheelZoomed, this, [this] { m_mirroring = true; });
}

void ImageSyncMediator::mirror(QScrollBar* source, QScrollBar* target) {
    connect(source, &QScrollBar::valueChanged, this, [this, target](int value) {
        if (!m_mirroring || m_mirroringInProgress)
            return;
        m_mirroringInProgress = true;
        target->setValue(value);
        m_mirroringInProgress = false;
    });
}

void ImageSyncMediator::zoomIn() {
    m_mirroring = false;
    m_first->zoomIn();
    m_second->zoomIn();
    m_mirroring = true;
}

void ImageSyncMediator::zoomOut() {
    m_mirroring = false;
    m_first->zoomOut();
    m_second->zoomOut();
    m_mirroring = true;
}

void ImageSyncMediator::fit() {
    m_first->fit();
    m_second->fit();
}

void ImageSyncMediator::maximize() {
    m_first->maximize();
    m_second->maximize();
}
