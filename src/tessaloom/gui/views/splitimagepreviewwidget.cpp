#include "tessaloom/gui/views/splitimagepreviewwidget.h"

#include "tessaloom/gui/views/imagepreviewwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

double clampToUnit(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

// An empty mask would unmask the widget and show it whole, so a preview left
// without room is hidden instead.
void showWithin(QWidget* preview, const QRect& region) {
    if (region.isEmpty()) {
        preview->hide();
        return;
    }
    preview->setMask(QRegion(region));
    preview->show();
}

} // namespace

SplitImagePreviewWidget::SplitImagePreviewWidget(ImagePreviewWidget* firstPreview,
                                                 ImagePreviewWidget* secondPreview, QWidget* parent)
    : DualImagePreviewWidget(firstPreview, secondPreview, parent) {
    createComponents();
    createToolbars();
}

SplitImagePreviewWidget::~SplitImagePreviewWidget() = default;

void SplitImagePreviewWidget::createComponents() {
    m_container = new QWidget(this);
    m_container->installEventFilter(this);
    m_firstPreview->setParent(m_container);
    m_secondPreview->setParent(m_container);
    m_divider = new QWidget(m_container);
    m_divider->setCursor(Qt::SplitHCursor);
    m_divider->setAutoFillBackground(false);
    // A style sheet that paints widget backgrounds would otherwise cover the pictures under it.
    m_divider->setStyleSheet("background: transparent;");
    m_divider->installEventFilter(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_container);
    setLayout(m_layout);
}

void SplitImagePreviewWidget::createToolbars() {
    m_toolbar = new QToolBar(this);
    m_toolbar->setFocusPolicy(Qt::StrongFocus);
    m_toolbar->addActions(zoomActions());
    m_layout->addWidget(m_toolbar);
}

void SplitImagePreviewWidget::setPreviewMode(PreviewMode mode) {
    m_singleMode = true;
    m_previewMode = mode;
    updateLayout();
    (mode == FIRST ? m_firstPreview : m_secondPreview)->repaintViewport();
    emit previewModeChanged(mode);
}

void SplitImagePreviewWidget::setSplitValue(double value) {
    m_singleMode = false;
    m_splitValue = clampToUnit(value);
    updateLayout();
}

void SplitImagePreviewWidget::setSplitOrientation(SplitOrientation orientation) {
    m_orientation = orientation;
    m_singleMode = false;
    updateLayout();
    m_firstPreview->repaintViewport();
    m_secondPreview->repaintViewport();
}

void SplitImagePreviewWidget::updateLayout() {
    const int width = m_container->width();
    const int height = m_container->height();
    const QRect whole(0, 0, width, height);
    m_firstPreview->setGeometry(whole);
    m_secondPreview->setGeometry(whole);
    m_firstPreview->show();
    m_secondPreview->show();

    if (m_singleMode) {
        m_firstPreview->clearMask();
        m_secondPreview->clearMask();
        (m_previewMode == FIRST ? m_firstPreview : m_secondPreview)->raise();
        m_divider->hide();
        return;
    }

    const bool vertical = m_orientation == VERTICAL_SPLIT;
    const int extent = vertical ? width : height;
    const int split = static_cast<int>(extent * m_splitValue);
    if (vertical) {
        showWithin(m_firstPreview, QRect(0, 0, split, height));
        showWithin(m_secondPreview, QRect(split, 0, width - split, height));
        m_divider->setGeometry(QRect(QPoint(split - 5, 0), QPoint(split + 4, height - 1)));
        m_divider->setCursor(Qt::SplitHCursor);
    } else {
        showWithin(m_firstPreview, QRect(0, 0, width, split));
        showWithin(m_secondPreview, QRect(0, split, width, height - split));
        m_divider->setGeometry(QRect(QPoint(0, split - 5), QPoint(width - 1, split + 4)));
        m_divider->setCursor(Qt::SplitVCursor);
    }
    m_divider->setVisible(m_splitValue > 0.0 && m_splitValue < 1.0);
    m_divider->raise();

    // Repaint the band the divider left and entered.
    const int last = static_cast<int>(m_lastSplitValue * extent);
    const int low = std::min(last, split) - 10;
    const int high = std::max(last, split) + 9;
    const QRect band = vertical ? QRect(QPoint(low, 0), QPoint(high, height - 1))
                                : QRect(QPoint(0, low), QPoint(width - 1, high));
    m_firstPreview->repaintViewport(band);
    m_secondPreview->repaintViewport(band);
    m_lastSplitValue = m_splitValue;
}

bool SplitImagePreviewWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_container && event->type() == QEvent::Resize) {
        updateLayout();
        return false;
    }
    if (watched == m_divider)
        return handleDividerEvent(event);
    return DualImagePreviewWidget::eventFilter(watched, event);
}

void SplitImagePreviewWidget::paintDivider() {
    QPainter painter(m_divider);
    const QColor line = m_divider->palette().color(QPalette::Mid);
    if (m_orientation == VERTICAL_SPLIT)
        painter.fillRect(QRect((m_divider->width() - 1) / 2, 0, 1, m_divider->height()), line);
    else
        painter.fillRect(QRect(0, (m_divider->height() - 1) / 2, m_divider->width(), 1), line);
}

bool SplitImagePreviewWidget::handleDividerEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint: paintDivider(); return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        m_divider->grabMouse();
        return true;
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QPoint position = m_container->mapFromGlobal(global);
        const bool vertical = m_orientation == VERTICAL_SPLIT;
        const int extent = vertical ? m_container->width() : m_container->height();
        if (extent > 0)
            m_splitValue = clampToUnit(static_cast<double>(vertical ? position.x() : position.y()) / extent);
        m_singleMode = false;
        updateLayout();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        m_dragging = false;
        m_divider->releaseMouse();
        return true;
    default: return false;
    }
}
