#include "tessaloom/gui/views/sidebarscrollarea.h"

#include <QResizeEvent>

SidebarScrollArea::SidebarScrollArea(QWidget* parent)
    : QScrollArea(parent) {}

SidebarScrollArea::~SidebarScrollArea() = default;

void SidebarScrollArea::resizeEvent(QResizeEvent* event) {
    if (!widget()) {
        event->ignore();
        return;
    }
    setMinimumWidth(widget()->minimumSize().width());
    QScrollArea::resizeEvent(event);
}
