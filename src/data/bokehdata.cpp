/*
 * Stores the refocus settings; a setter that receives a different value emits the field's own
 * signal and then the save request, while an equal value emits nothing.
 */
#include "data/bokehdata.h"

#include "data/datafield.h"

BokehData::BokehData() = default;

void BokehData::setBlurAmount(const QString& blurAmount) {
    if (!DataField::update(m_blurAmount, blurAmount))
        return;
    emit blurAmountChanged();
    emit saveRequest();
}

void BokehData::setFocusPoint(const Position2DData& focusPoint) {
    if (!DataField::update(m_focusPoint, focusPoint))
        return;
    emit focusPointChanged();
    emit saveRequest();
}
