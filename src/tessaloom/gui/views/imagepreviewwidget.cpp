#include "tessaloom/gui/views/imagepreviewwidget.h"

#include "tessaloom/gui/views/imagefilter.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

ImagePreviewWidget::ImagePreviewWidget(QWidget* parent)
    : QWidget(parent) {
    m_imageWidget = new ImageWidget(this);
    m_imageWidget->setAlignment(Qt::AlignCenter);
    m_imageWidget->setObjectName("ImageWidget");
    m_imageWidget->setCursor(Qt::OpenHandCursor);
    m_imageWidget->installEventFilter(this);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidget(m_imageWidget);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->viewport()->installEventFilter(this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_scrollArea);
    setLayout(m_layout);
}

ImagePreviewWidget::~ImagePreviewWidget() = default;

void ImagePreviewWidget::setImage(const QImage& image) {
    qDebug() << "ImagePreviewWidget::setImage - image size:" << image.size() << "null:" << image.isNull();
    m_originalImage = image;
    transformImage();
}

void ImagePreviewWidget::resetImage() {
    m_originalImage = QImage();
    transformImage();
}

QList<QAction*> ImagePreviewWidget::actions() const { return {}; }

void ImagePreviewWidget::transformImage() {
    qDebug() << "ImagePreviewWidget::transformImage - originalImage null:" << m_originalImage.isNull()
             << "has filter:" << (m_filter != nullptr);
    if (m_originalImage.isNull())
        m_transformedImage = QImage();
    else if (m_filter)
        m_transformedImage = m_filter->transform(m_originalImage);
    else
        m_transformedImage = m_originalImage;
    qDebug() << "ImagePreviewWidget::transformImage - transformedImage size:" << m_transformedImage.size();
    updateView();
}

void ImagePreviewWidget::updateView() {
    qDebug() << "ImagePreviewWidget::updateView - transformedImage null:" << m_transformedImage.isNull()
             << "size:" << m_transformedImage.size() << "fitToWindow:" << m_fitToWindow;
    if (m_transformedImage.isNull()) {
        qDebug() << "ImagePreviewWidget::updateView - transformedImage is null, setting empty pixmap";
        m_imageWidget->setPixmap(QPixmap());
    } else if (m_fitToWindow) {
        const QSize viewportSize = m_scrollArea->maximumViewportSize();
        const QImage scaled =
            m_transformedImage.scaled(viewportSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        qDebug() << "ImagePreviewWidget::updateView - fitToWindow: scaledImage size:" << scaled.size();
        m_imageWidget->setPixmap(QPixmap::fromImage(scaled));
        const double heightScale =
            static_cast<double>(viewportSize.height()) / static_cast<double>(m_transformedImage.height());
        const double widthScale =
            static_cast<double>(viewportSize.width()) / static_cast<double>(m_transformedImage.width());
        m_minScale = std::min(heightScale, widthScale);
        m_scale = m_minScale;
    } else {
        const QSize size(static_cast<int>(m_transformedImage.width() * m_scale),
                         static_cast<int>(m_transformedImage.height() * m_scale));
        const QImage scaled = m_transformedImage.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        qDebug() << "ImagePreviewWidget::updateView - NOT fitToWindow: scaledImage size:" << scaled.size();
        m_imageWidget->setPixmap(QPixmap::fromImage(scaled));
        m_imageWidget->adjustSize();
    }
    updateActionStates(!m_transformedImage.isNull());
    m_scrollArea->viewport()->update();
    emit viewUpdated();
}

void ImagePreviewWidget::updateActionStates(bool hasImage) {
    m_zoomInActionEnabled = hasImage && m_scale < MAX_SCALE;
    m_zoomOutActionEnabled = hasImage && m_scale > m_minScale;
    m_fitActionEnabled = hasImage && !m_fitToWindow;
    m_maximizeActionEnabled = hasImage && (m_fitToWindow || !qFuzzyCompare(m_scale, 1.0));
}

void ImagePreviewWidget::setPreScaledImage(const QImage& image, const QImage& scaledImage) {
    m_originalImage = image;
    m_transformedImage = image;
    m_imageWidget->setPixmap(QPixmap::fromImage(scaledImage));
    m_imageWidget->adjustSize();
    updateActionStates(true);
    m_scrollArea->viewport()->update();
    emit viewUpdated();
}

QPointF ImagePreviewWidget::centredOffset(double scale) const {
    // A picture smaller than the viewport is centred in it.
    const QSize viewport = m_scrollArea->viewport()->size();
    const double x = (viewport.width() - m_transformedImage.width() * scale) * 0.5;
    const double y = (viewport.height() - m_transformedImage.height() * scale) * 0.5;
    return {x > 0.0 ? x : 0.0, y > 0.0 ? y : 0.0};
}

void ImagePreviewWidget::scaleImageAtPoint(double factor, const QPointF& point) {
    if (m_transformedImage.isNull())
        return;
    const double oldScale = m_scale;
    const double newScale = std::min(std::max(m_minScale, factor * oldScale), MAX_SCALE);
    if (qFuzzyCompare(newScale, oldScale))
        return;

    QScrollBar* horizontal = m_scrollArea->horizontalScrollBar();
    QScrollBar* vertical = m_scrollArea->verticalScrollBar();
    const QPointF oldOffset = centredOffset(oldScale);
    const double imageX = (point.x() - oldOffset.x() + horizontal->value()) / oldScale;
    const double imageY = (point.y() - oldOffset.y() + vertical->value()) / oldScale;

    m_fitToWindow = false;
    m_scale = newScale;
    updateView();

    const QPointF newOffset = centredOffset(newScale);
    horizontal->setValue(qRound(imageX * newScale + newOffset.x() - point.x()));
    vertical->setValue(qRound(imageY * newScale + newOffset.y() - point.y()));
}

void ImagePreviewWidget::scaleImage(double factor) {
    m_fitToWindow = false;
    m_scale = std::min(std::max(m_minScale, factor * m_scale), MAX_SCALE);
    updateView();
}

void ImagePreviewWidget::zoomIn() {
    if (m_zoomInActionEnabled)
        scaleImageAtPoint(ZOOM_IN_FACTOR, QPointF(m_scrollArea->viewport()->rect().center()));
}

void ImagePreviewWidget::zoomOut() {
    if (m_zoomOutActionEnabled)
        scaleImageAtPoint(ZOOM_OUT_FACTOR, QPointF(m_scrollArea->viewport()->rect().center()));
}

void ImagePreviewWidget::fit() {
    if (!m_fitActionEnabled)
        return;
    m_fitToWindow = true;
    updateView();
}

void ImagePreviewWidget::maximize() {
    if (!m_maximizeActionEnabled)
        return;
    m_fitToWindow = false;
    m_scale = 1.0;
    updateView();
    for (QScrollBar* bar : {m_scrollArea->horizontalScrollBar(), m_scrollArea->verticalScrollBar()})
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

void ImagePreviewWidget::setFilter(ImageFilter* filter) {
    if (m_filter)
        disconnect(m_filter, nullptr, this, nullptr);
    m_filter = filter;
    if (m_filter)
        connect(m_filter, &ImageFilter::filterUpdated, this, &ImagePreviewWidget::transformImage);
    m_imageWidget->setFilter(filter);
}

ImageFilter* ImagePreviewWidget::getFilter() const { return m_filter; }

void ImagePreviewWidget::addPlugin(ImageWidgetPlugin* plugin) { m_imageWidget->addPlugin(plugin); }

QList<ImageWidgetPlugin*> ImagePreviewWidget::getPlugins() const { return m_imageWidget->getPlugins(); }

QToolBar* ImagePreviewWidget::addToolBar() {
    if (!m_toolBar) {
        m_toolBar = new QToolBar(this);
        m_layout->addWidget(m_toolBar);
    }
    return m_toolBar;
}

QScrollBar* ImagePreviewWidget::horizontalScrollBar() const { return m_scrollArea->horizontalScrollBar(); }

QScrollBar* ImagePreviewWidget::verticalScrollBar() const { return m_scrollArea->verticalScrollBar(); }

void ImagePreviewWidget::repaintViewport() { m_imageWidget->update(); }

void ImagePreviewWidget::repaintViewport(const QRect& rect) {
    const QRect inImage = rect.translated(m_imageWidget->mapFrom(this, QPoint(0, 0)));
    const QWidget* viewport = m_scrollArea->viewport();
    const QRect visible(m_imageWidget->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    const QRect part = inImage.intersected(visible);
    if (!part.isEmpty())
        m_imageWidget->update(part);
}

void ImagePreviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fitToWindow)
        updateView();
}

bool ImagePreviewWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A zero delta counts as a step out.
        const double factor = wheel->angleDelta().y() > 0 ? ZOOM_IN_FACTOR : ZOOM_OUT_FACTOR;
        const QPointF position = wheel->position();
        emit aboutToWheelZoom(factor, position);
        scaleImageAtPoint(factor, position);
        emit wheelZoomed();
        return true;
    }
    if (watched == m_imageWidget)
        return handleImageWidgetEvent(event);
    return QWidget::eventFilter(watched, event);
}

bool ImagePreviewWidget::handleImageWidgetEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragStart = mouse->globalPosition().toPoint();
        m_horizontalScrollStart = horizontalScrollBar()->value();
        m_verticalScrollStart = verticalScrollBar()->value();
        m_mousePressed = true;
        m_dragging = false;
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_mousePressed)
            return false;
        const QPoint delta = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragStart;
        if (!m_dragging) {
            if (std::abs(delta.x()) + std::abs(delta.y()) <= 3)
                return false;
            if (!m_imageWidget->panningAllowed) {
                // A tool holds the drag: give it up until the next press.
                m_mousePressed = false;
                return false;
            }
            m_dragging = true;
            m_imageWidget->setCursor(Qt::ClosedHandCursor);
        }
        horizontalScrollBar()->setValue(m_horizontalScrollStart - delta.x());
        verticalScrollBar()->setValue(m_verticalScrollStart - delta.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !m_mousePressed)
            return false;
        m_mousePressed = false;
        m_imageWidget->setCursor(Qt::OpenHandCursor);
        if (!m_dragging)
            return false;
        m_dragging = false;
        return true;
    }
    default: return false;
    }
}
