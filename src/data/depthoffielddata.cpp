/*
 * Changes the calculator's three inputs along one path: compare and assign, emit the field's own
 * signal, then ask for a save.
 */
#include "data/depthoffielddata.h"

#include "data/datafield.h"

DepthOfFieldData::DepthOfFieldData() = default;

void DepthOfFieldData::setOpticalPitch(const QString& opticalPitch) {
    // The field already holds the new text when the signals go out, and a slot that sets the same
    // text again stops here instead of looping.
    if (!DataField::update(m_opticalPitch, opticalPitch))
        return;
    emit opticalPitchChanged();
    emit saveRequest();
}

void DepthOfFieldData::setHorizontalResolution(const QString& horizontalResolution) {
    if (!DataField::update(m_horizontalResolution, horizontalResolution))
        return;
    emit horizontalResolutionChanged();
    emit saveRequest();
}

void DepthOfFieldData::setAngleOfView(const QString& angleOfView) {
    if (!DataField::update(m_angleOfView, angleOfView))
        return;
    emit angleOfViewChanged();
    emit saveRequest();
}
