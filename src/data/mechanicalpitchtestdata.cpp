/*
 * Changes the inputs of a mechanical pitch test and announces each change. A setter goes on only
 * when DataField::update returns true; it then emits the field's own signal, followed by
 * saveRequest. Whether a text is a number in range is not tested here but in the validator.
 */
#include "data/mechanicalpitchtestdata.h"

#include "data/datafield.h"

MechanicalPitchTestData::MechanicalPitchTestData() = default;

// The field's signal goes first, so directly connected listeners have handled the new text before
// a save is requested.
void MechanicalPitchTestData::setStartPitch(const QString& startPitch) {
    if (!DataField::update(m_startPitch, startPitch))
        return;
    emit startPitchChanged();
    emit saveRequest();
}

void MechanicalPitchTestData::setEndPitch(const QString& endPitch) {
    if (!DataField::update(m_endPitch, endPitch))
        return;
    emit endPitchChanged();
    emit saveRequest();
}

void MechanicalPitchTestData::setWidth(const QString& width) {
    if (!DataField::update(m_width, width))
        return;
    emit widthChanged();
    emit saveRequest();
}

void MechanicalPitchTestData::setHeight(const QString& height) {
    if (!DataField::update(m_height, height))
        return;
    emit heightChanged();
    emit saveRequest();
}

void MechanicalPitchTestData::setHorizontalResolution(const QString& horizontalResolution) {
    if (!DataField::update(m_horizontalResolution, horizontalResolution))
        return;
    emit horizontalResolutionChanged();
    emit saveRequest();
}

void MechanicalPitchTestData::setVerticalResolution(const QString& verticalResolution) {
    if (!DataField::update(m_verticalResolution, verticalResolution))
        return;
    emit verticalResolutionChanged();
    emit saveRequest();
}
