#include "data/quiltdata.h"

#include "data/datafield.h"

QuiltData::QuiltData()
    : m_layout(QuiltLayout::BOTTOM_UP) {}

void QuiltData::setLayout(const QuiltLayout& layout) {
    if (!DataField::update(m_layout, layout))
        return;
    emit layoutChanged();
    emit saveRequest();
}
