/*
 * Changes the inputs of an optical pitch test, which are a type and the six values of pitch,
 * resolution and size. Each setter returns early when DataField::update reports false; otherwise
 * it emits the field's signal and then saveRequest, so views connected directly are up to date
 * when the save is asked for.
 */
#include "data/opticalpitchtestdata.h"

#include "data/datafield.h"

OpticalPitchTestData::OpticalPitchTestData() = default;

// The type is plain text, and nothing here compares it with a list of known types.
void OpticalPitchTestData::setType(const QString& type) {
    if (!DataField::update(m_type, type))
        return;
    emit typeChanged();
    emit saveRequest();
}

void OpticalPitchTestData::setStartPitch(const QString& startPitch) {
    if (!DataField::update(m_startPitch, startPitch))
        return;
    emit startPitchChanged();
    emit saveRequest();
}

void OpticalPitchTestData::setEndPitch(const QString& endPitch) {
    if (!DataField::update(m_endPitch, endPitch))
        return;
    emit endPitchChanged();
    emit saveRequest();
}

void OpticalPitchTestData::setWidth(const QString& width) {
    if (!DataField::update(m_width, width))
        return;
    emit widthChanged();
    emit saveRequest();
}

void OpticalPitchTestData::setHeight(const QString& height) {
    if (!DataField::update(m_height, height))
        return;
    emit heightChanged();
    emit saveRequest();
}

// The two resolutions are independent fields; setting one leaves the other as it was.
void OpticalPitchTestData::setHorizontalResolution(const QString& horizontalResolution) {
    if (!DataField::update(m_horizontalResolution, horizontalResolution))
        return;
    emit horizontalResolutionChanged();
    emit saveRequest();
}

void OpticalPitchTestData::setVerticalResolution(const QString& verticalResolution) {
    if (!DataField::update(m_verticalResolution, verticalResolution))
        return;
    emit verticalResolutionChanged();
    emit saveRequest();
}
