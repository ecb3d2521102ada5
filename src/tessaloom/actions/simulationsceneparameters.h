#pragma once

#include "render/cameracontroller.h"
#include "render/defaultscenefactory.h"
#include "render/scenefactory.h"

#include "common/geometry/sphericallens.h"

#include <QColor>
#include <QString>

#include <memory>

class ProjectData;

// The one rule that turns a project's print and simulation settings into the
// simulated scene: the lenticule, the print size snapped to printer pixels,
// the image scale, frame and colours, and the camera set-up that goes with
// them. The live view and the screenshot and video jobs all build their scene
// from it. A plain value, read on the GUI thread.
class SimulationSceneParameters final {
public:
    static SimulationSceneParameters fromProject(const ProjectData& project);

    std::unique_ptr<SceneFactory> createFactory() const;

    // Puts a camera at the start of this scene: no pan, no turn about the
    // axis along the lenticules, zoom 1.
    void resetCamera(CameraController& camera) const;

    const SphericalLens& lens() const { return m_lens; }
    double viewingDistance() const { return m_viewingDistance; }
    double printWidth() const { return m_printWidth; }
    double printHeight() const { return m_printHeight; }
    const QString& imagePath() const { return m_imagePath; }
    double imageScale() const { return m_imageScale; }
    double borderSize() const { return m_borderSize; }
    const QColor& borderColor() const { return m_borderColor; }
    const QColor& backgroundColor() const { return m_backgroundColor; }
    DefaultSceneFactory::LensOrientation orientation() const { return m_orientation; }
    // Y for vertical lenticules, X for horizontal ones.
    CameraController::RotationAxis rotationAxis() const { return m_rotationAxis; }
    // Half the angle of view in whole degrees: the rotation bars run -h .. h.
    int barHalfRange() const { return m_barHalfRange; }

private:
    SimulationSceneParameters();

    SphericalLens m_lens;
    double m_viewingDistance = 0.0;
    double m_printWidth = 0.0;
    double m_printHeight = 0.0;
    QString m_imagePath;
    double m_imageScale = 1.0;
    double m_borderSize = 0.0;
    QColor m_borderColor;
    QColor m_backgroundColor;
    DefaultSceneFactory::LensOrientation m_orientation = DefaultSceneFactory::Vertical;
    CameraController::RotationAxis m_rotationAxis = CameraController::Y;
    int m_barHalfRange = 0;
};
