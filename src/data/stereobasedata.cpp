#include "data/stereobasedata.h"

#include "data/datafield.h"

StereoBaseData::StereoBaseData() = default;

void StereoBaseData::setAngleOfView(const QString& angleOfView) {
    if (!DataField::update(m_angleOfView, angleOfView))
        return;
    emit angleOfViewChanged();
    emit saveRequest();
}

void StereoBaseData::setTargetDistance(const QString& targetDistance) {
    if (!DataField::update(m_targetDistance, targetDistance))
        return;
    emit targetDistanceChanged();
    emit saveRequest();
}
