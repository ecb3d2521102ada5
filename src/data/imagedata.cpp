#include "data/imagedata.h"

#include "data/datafield.h"

ImageData::ImageData()
    : m_transitionCurveType(TransitionType::SMOOTH) {
    setFiles(std::make_shared<FilesData>());
}

void ImageData::setAutoBlend(bool autoBlend) {
    if (!DataField::update(m_autoBlend, autoBlend))
        return;
    emit autoBlendChanged();
    emit saveRequest();
}

void ImageData::setTransitionCurveWeight(const QString& transitionCurveWeight) {
    if (!DataField::update(m_transitionCurveWeight, transitionCurveWeight))
        return;
    emit transitionCurveWeightChanged();
    emit saveRequest();
}

void ImageData::setTransitionCurveType(const TransitionType& transitionCurveType) {
    if (!DataField::update(m_transitionCurveType, transitionCurveType))
        return;
    emit transitionCurveTypeChanged();
    emit saveRequest();
}

void ImageData::setSideImagesToBlend(int sideImagesToBlend) {
    if (!DataField::update(m_sideImagesToBlend, sideImagesToBlend))
        return;
    emit sideImagesToBlendChanged();
    emit saveRequest();
}

// A part is never null: a null replacement is ignored.
void ImageData::setFiles(const std::shared_ptr<FilesData>& files) {
    if (!files)
        return;
    if (m_files)
        disconnect(m_files.get(), nullptr, this, nullptr);
    m_files = files;
    connect(m_files.get(), &FilesData::saveRequest, this, &ImageData::saveRequest);
}
