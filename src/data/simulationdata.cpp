#include "data/simulationdata.h"

#include "data/datafield.h"

SimulationData::SimulationData() {
    setSimulationVideo(std::make_shared<SimulationVideoData>());
    setScreenshot(std::make_shared<ScreenshotData>());
}

void SimulationData::setRefractiveIndex(const QString& refractiveIndex) {
    if (!DataField::update(m_refractiveIndex, refractiveIndex))
        return;
    emit refractiveIndexChanged();
    emit saveRequest();
}

void SimulationData::setInputImageFileName(const QString& inputImageFileName) {
    if (!DataField::update(m_inputImageFileName, inputImageFileName))
        return;
    emit inputImageFileNameChanged();
    emit saveRequest();
}

void SimulationData::setAngleOfView(const QString& angleOfView) {
    if (!DataField::update(m_angleOfView, angleOfView))
        return;
    emit angleOfViewChanged();
    emit saveRequest();
}

void SimulationData::setInterlacingDistance(const QString& interlacingDistance) {
    if (!DataField::update(m_interlacingDistance, interlacingDistance))
        return;
    emit interlacingDistanceChanged();
    emit saveRequest();
}

void SimulationData::setBorderSize(const QString& borderSize) {
    if (!DataField::update(m_borderSize, borderSize))
        return;
    emit borderSizeChanged();
    emit saveRequest();
}

void SimulationData::setBorderColor(const QString& borderColor) {
    if (!DataField::update(m_borderColor, borderColor))
        return;
    emit borderColorChanged();
    emit saveRequest();
}

void SimulationData::setBackgroundColor(const QString& backgroundColor) {
    if (!DataField::update(m_backgroundColor, backgroundColor))
        return;
    emit backgroundColorChanged();
    emit saveRequest();
}

void SimulationData::setRegistrationVisible(bool visible) {
    if (!DataField::update(m_registrationVisible, visible))
        return;
    emit registrationVisibilityChanged();
    emit saveRequest();
}

// Parts are never null: a null replacement is ignored.
void SimulationData::setSimulationVideo(const std::shared_ptr<SimulationVideoData>& simulationVideo) {
    if (!simulationVideo)
        return;
    if (m_simulationVideo)
        disconnect(m_simulationVideo.get(), nullptr, this, nullptr);
    m_simulationVideo = simulationVideo;
    connect(m_simulationVideo.get(), &SimulationVideoData::saveRequest, this, &SimulationData::saveRequest);
}

void SimulationData::setScreenshot(const std::shared_ptr<ScreenshotData>& screenshot) {
    if (!screenshot)
        return;
    if (m_screenshot)
        disconnect(m_screenshot.get(), nullptr, this, nullptr);
    m_screenshot = screenshot;
    connect(m_screenshot.get(), &ScreenshotData::saveRequest, this, &SimulationData::saveRequest);
}
