#include "tessaloom/gui/views/imagewidget.h"

#include "tessaloom/gui/views/imagefilter.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

ImageWidget::ImageWidget(QWidget* parent)
    : QLabel(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_MouseTracking);
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::addPlugin(ImageWidgetPlugin* plugin) {
    plugin->setImageWidget(this);
    plugin->setParent(this);
    m_plugins.append(plugin);
}

QList<ImageWidgetPlugin*> ImageWidget::getPlugins() const { return m_plugins; }

void ImageWidget::setFilter(ImageFilter* filter) { m_filter = filter; }

ImageFilter* ImageWidget::getFilter() const { return m_filter; }

QRect ImageWidget::getViewport() const { return m_viewport; }

void ImageWidget::showErrors(const QString& title, const QList<QString>& messages, const QRect& rect) {
    QFont normalFont = font();
    normalFont.setWeight(QFont::Normal);
    QFont boldFont = font();
    boldFont.setWeight(QFont::Bold);
    const QFontMetrics normalMetrics(normalFont);
    const QFontMetrics boldMetrics(boldFont);

    const QSize titleSize = title.trimmed().isEmpty() ? QSize(0, 0) : boldMetrics.size(Qt::AlignLeft, title);
    const QString text = messages.join('\n');
    const QSize textSize = normalMetrics.size(Qt::AlignLeft, text);

    const int w = std::max(titleSize.width(), textSize.width());
    const int h = titleSize.height() + textSize.height();
    const int left = rect.left() + (rect.right() - rect.left() - 19 - w) / 2;
    const int top = rect.top() + (rect.bottom() - rect.top() - 19 - h) / 2;
    const QRect box(left, top, w + 20, h + 20);

    QPainter painter(this);
    painter.fillRect(box, QBrush(QColor(255, 255, 255, 200)));
    painter.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(&box, 1);

    const QRect titleRect(QPoint(left + 10, top + 10), titleSize);
    const QRect textRect(QPoint(titleRect.left(), titleRect.top() + titleSize.height()), textSize);
    painter.setFont(boldFont);
    painter.drawText(QRectF(titleRect), title, QTextOption());
    painter.setFont(normalFont);
    painter.drawText(QRectF(textRect), text, QTextOption());
    painter.end();
}

void ImageWidget::paintEvent(QPaintEvent* event) {
    m_viewport = event->rect();
    if (m_filter && !m_filter->isValid()) {
        const ErrorReport report = m_filter->getErrors();
        showErrors(report.title, report.messages, event->rect());
        return;
    }
    QLabel::paintEvent(event);
    for (ImageWidgetPlugin* plugin : m_plugins) {
        if (!plugin->isEnabled())
            continue;
        if (!plugin->isValid()) {
            const ErrorReport report = plugin->getErrors();
            showErrors(report.title, report.messages, event->rect());
            return;
        }
        plugin->paint(event);
    }
}

template <typename Event>
void ImageWidget::forward(void (ImageWidgetPlugin::*handler)(Event*), Event* event) {
    // Every active tool sees the event, whatever an earlier one did with it.
    for (ImageWidgetPlugin* plugin : m_plugins) {
        if (plugin->isEnabled() && plugin->isValid())
            (plugin->*handler)(event);
    }
}

void ImageWidget::mousePressEvent(QMouseEvent* event) {
    forward(&ImageWidgetPlugin::mousePressEvent, event);
    QLabel::mousePressEvent(event);
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
    forward(&ImageWidgetPlugin::mouseMoveEvent, event);
    QLabel::mouseMoveEvent(event);
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    forward(&ImageWidgetPlugin::mouseReleaseEvent, event);
    QLabel::mouseReleaseEvent(event);
}

void ImageWidget::keyPressEvent(QKeyEvent* event) {
    forward(&ImageWidgetPlugin::keyPressEvent, event);
    QLabel::keyPressEvent(event);
}

void ImageWidget::wheelEvent(QWheelEvent* event) {
    event->ignore();
    for (ImageWidgetPlugin* plugin : m_plugins) {
        if (!plugin->isEnabled() || !plugin->isValid())
            continue;
        plugin->wheelEvent(event);
        if (event->isAccepted())
            return;
    }
    // Left ignored, so the scroll area's viewport turns it into a zoom step.
    QWidget::wheelEvent(event);
}
