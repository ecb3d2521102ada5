#include "data/screenshotdata.h"

#include "data/datafield.h"

ScreenshotData::ScreenshotData()
    : m_renderingType(ImageRenderingType::SINGLE_IMAGE) {}

void ScreenshotData::setSize(const SizeData& size) {
    if (!DataField::update(m_size, size))
        return;
    emit sizeChanged();
    emit saveRequest();
}

void ScreenshotData::setRenderingType(const ImageRenderingType& renderingType) {
    if (!DataField::update(m_renderingType, renderingType))
        return;
    emit renderingTypeChanged();
    emit saveRequest();
}
