#include "tessaloom/gui/views/sidebarscrollarea.h"

#include <QResizeEvent>
#include <QScrollBar>

SidebarScrollArea::SidebarScrollArea(QWidget* parent)
    : QScrollArea(parent) {}

SidebarScrollArea::~SidebarScrollArea() = default;

void SidebarScrollArea::resizeEvent(QResizeEvent* event) {
    if (!widget()) {
        event->ignore();
        return;
    }
    // The viewport, not the area, must hold the panel: add the frame and room for a vertical bar
    // that may come and go (reserved always, so that its showing never narrows the panel).
    const int verticalBar =
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    setMinimumWidth(widget()->minimumSize().width() + 2 * frameWidth() + verticalBar);
    QScrollArea::resizeEvent(event);
}
