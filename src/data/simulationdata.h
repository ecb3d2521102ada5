#pragma once

#include "data/screenshotdata.h"
#include "data/simulationvideodata.h"

#include <QObject>
#include <QString>

#include <memory>

// What the print simulation needs besides the print: the interlaced image,
// the lens optics it models and the look of the scene, with the screenshot and
// video settings. Project part; GUI thread only.
class SimulationData final : public QObject {
    Q_OBJECT
public:
    SimulationData();

    QString refractiveIndex() const { return m_refractiveIndex; }
    void setRefractiveIndex(const QString& refractiveIndex);
    QString inputImageFileName() const { return m_inputImageFileName; }
    void setInputImageFileName(const QString& inputImageFileName);
    QString angleOfView() const { return m_angleOfView; }
    void setAngleOfView(const QString& angleOfView);
    QString interlacingDistance() const { return m_interlacingDistance; }
    void setInterlacingDistance(const QString& interlacingDistance);
    QString borderSize() const { return m_borderSize; }
    void setBorderSize(const QString& borderSize);
    QString borderColor() const { return m_borderColor; }
    void setBorderColor(const QString& borderColor);
    QString backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QString& backgroundColor);
    bool isRegistrationVisible() const { return m_registrationVisible; }
    void setRegistrationVisible(bool visible);
    std::shared_ptr<SimulationVideoData> simulationVideo() const { return m_simulationVideo; }
    void setSimulationVideo(const std::shared_ptr<SimulationVideoData>& simulationVideo);
    std::shared_ptr<ScreenshotData> screenshot() const { return m_screenshot; }
    void setScreenshot(const std::shared_ptr<ScreenshotData>& screenshot);

signals:
    void saveRequest();
    void refractiveIndexChanged();
    void inputImageFileNameChanged();
    void angleOfViewChanged();
    void interlacingDistanceChanged();
    void borderSizeChanged();
    void borderColorChanged();
    void backgroundColorChanged();
    void registrationVisibilityChanged();

private:
    QString m_refractiveIndex{"1.57"};
    QString m_inputImageFileName;
    QString m_angleOfView;
    QString m_interlacingDistance;
    QString m_borderSize;
    QString m_borderColor{"#FFFFFF"};
    QString m_backgroundColor{"#000000"};
    bool m_registrationVisible = true;
    std::shared_ptr<SimulationVideoData> m_simulationVideo;
    std::shared_ptr<ScreenshotData> m_screenshot;
};
