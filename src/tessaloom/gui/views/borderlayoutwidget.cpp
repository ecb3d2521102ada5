#include "tessaloom/gui/views/borderlayoutwidget.h"

#include <QGridLayout>

namespace {
QWidget* makeRegion(QWidget* parent) {
    auto* region = new QWidget(parent);
    auto* layout = new QGridLayout(region);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return region;
}
} // namespace

BorderLayoutWidget::BorderLayoutWidget(QWidget* parent)
    : QWidget(parent) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_top = makeRegion(this);
    m_bottom = makeRegion(this);
    m_left = makeRegion(this);
    m_right = makeRegion(this);
    m_center = makeRegion(this);
    m_grid->addWidget(m_top, 0, 0, 1, 3);
    m_grid->addWidget(m_bottom, 2, 0, 1, 3);
    m_grid->addWidget(m_left, 1, 0);
    m_grid->addWidget(m_right, 1, 2);
    m_grid->addWidget(m_center, 1, 1);
    setLayout(m_grid);
}

BorderLayoutWidget::~BorderLayoutWidget() = default;

QWidget* BorderLayoutWidget::region(const Position& position) const {
    switch (position) {
    case Top: return m_top;
    case Bottom: return m_bottom;
    case Left: return m_left;
    case Right: return m_right;
    case Center: return m_center;
    }
    return nullptr;
}

void BorderLayoutWidget::addWidget(QWidget* widget, const Position& position) {
    if (QWidget* target = region(position))
        target->layout()->addWidget(widget);
}
