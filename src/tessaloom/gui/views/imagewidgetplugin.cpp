#include "tessaloom/gui/views/imagewidgetplugin.h"

#include "tessaloom/gui/views/imagewidget.h"

ImageWidgetPlugin::ImageWidgetPlugin(QObject* parent)
    : QObject(parent) {}

ImageWidgetPlugin::~ImageWidgetPlugin() = default;

void ImageWidgetPlugin::setImageWidget(ImageWidget* widget) { m_imageWidget = widget; }

bool ImageWidgetPlugin::isEnabled() const { return m_enabled; }

void ImageWidgetPlugin::setEnabled(bool value) {
    m_enabled = value;
    repaint();
}

void ImageWidgetPlugin::repaint() {
    if (m_imageWidget)
        m_imageWidget->repaint();
}

void ImageWidgetPlugin::mousePressEvent(QMouseEvent*) {}

void ImageWidgetPlugin::mouseMoveEvent(QMouseEvent*) {}

void ImageWidgetPlugin::mouseReleaseEvent(QMouseEvent*) {}

void ImageWidgetPlugin::wheelEvent(QWheelEvent*) {}

void ImageWidgetPlugin::keyPressEvent(QKeyEvent*) {}

QList<QAction*> ImageWidgetPlugin::getActions() { return m_actions; }

QRect ImageWidgetPlugin::getVisibleArea() const {
    if (!m_imageWidget)
        return {};
    const QRect visible = m_imageWidget->visibleRegion().boundingRect();
    return visible.isEmpty() ? m_imageWidget->rect() : visible;
}
