#include "tessaloom/gui/overlays/statusmessageplugin.h"

#include "tessaloom/gui/overlays/plugindrawingutils.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QPainter>

StatusMessagePlugin::StatusMessagePlugin(QObject* parent)
    : ImageWidgetPlugin(parent) {}

StatusMessagePlugin::~StatusMessagePlugin() = default;

void StatusMessagePlugin::setMessage(const QString& message) {
    m_message = message;
    repaint();
}

void StatusMessagePlugin::paint(QPaintEvent*) {
    if (m_message.isEmpty() || !m_imageWidget)
        return;
    QPainter painter(m_imageWidget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = m_imageWidget->font();
    font.setWeight(QFont::Bold);
    // Centred on what is on screen, not on the repainted piece, so a partial repaint
    // does not move the text.
    QRect rect = PluginDrawingUtils::findTextRectangle(m_message, font, Qt::AlignCenter);
    rect.moveCenter(getVisibleArea().center());
    painter.setFont(font);
    PluginDrawingUtils::drawText(&painter, rect, m_message, QColor(0, 0, 0), PluginDrawingUtils::BACKGROUND);
    PluginDrawingUtils::drawText(&painter, rect, m_message, QColor(255, 255, 255),
                                 PluginDrawingUtils::FOREGROUND);
    painter.end();
}

bool StatusMessagePlugin::isValid() const { return true; }

ErrorReport StatusMessagePlugin::getErrors() const { return {}; }
