#include "tessaloom/actions/simulationsceneparameters.h"

#include "data/fieldchecks.h"
#include "data/layoututils.h"
#include "data/projectdata.h"

#include "viewdecoder/viewdecoder.h"

#include <QDebug>

#include <cmath>

namespace {
constexpr double RadiansPerDegree = 0.017453292519943295;

// Inches per printer pixel; 0 for a resolution that is no number.
double pixelSize(const QString& resolution) {
    const double pixelsPerInch = FieldChecks::toNumberOrZero(resolution);
    return pixelsPerInch != 0.0 ? std::fabs(1.0 / pixelsPerInch) : 0.0;
}

// A length snapped to a whole number of printer pixels.
double snapped(double length, double pixel) {
    return pixel > 0.0 ? std::round(length / pixel) * pixel : length;
}
} // namespace

SimulationSceneParameters::SimulationSceneParameters()
    : m_lens(0.0, 0.0, 0.0, 1.0, 0.0) {}

SimulationSceneParameters SimulationSceneParameters::fromProject(const ProjectData& project) {
    const PrintData& print = *project.print();
    const SimulationData& simulation = *project.simulation();
    const bool vertical = print.lensOrientation() == LensOrientationData::VERTICAL;

    SimulationSceneParameters scene;
    const double refractiveIndex = FieldChecks::toNumberOrZero(simulation.refractiveIndex());
    scene.m_viewingDistance = FieldChecks::toNumberOrZero(simulation.interlacingDistance());
    const double opticalPitch = FieldChecks::toNumberOrZero(print.opticalPitch());
    const double lensSize = opticalPitch != 0.0 ? 1.0 / opticalPitch : 0.0;

    PageLayout layout = LayoutUtils::convert(print);
    if (print.lensOrientation() == LensOrientationData::HORIZONTAL)
        layout = layout.rotate();
    // The horizontal resolution snaps the layout's width also after the exchange.
    const double px = pixelSize(print.horizontalResolution());
    const double py = pixelSize(print.verticalResolution());
    const double totalWidth = snapped(layout.getTotalWidth(), px);
    if (simulation.isRegistrationVisible()) {
        scene.m_printWidth = totalWidth;
        scene.m_printHeight = snapped(layout.getTotalHeight(), py);
        scene.m_imageScale = 1.0;
    } else {
        const double contentWidth = snapped(layout.getContentWidth(), px);
        scene.m_printWidth = contentWidth;
        scene.m_printHeight = snapped(layout.getContentHeight(), py);
        // The validator refuses a content area without pixels; never divide by it.
        scene.m_imageScale = contentWidth > 0.0 ? totalWidth / contentWidth : 1.0;
    }

    const double angleOfView = FieldChecks::toNumberOrZero(simulation.angleOfView());
    scene.m_barHalfRange = static_cast<int>(std::round(angleOfView * 0.5));
    scene.m_lens = SphericalLens::lensWithOptimalFocusOnBackPlane(
        refractiveIndex, angleOfView * RadiansPerDegree, lensSize, scene.m_viewingDistance);
    // The renderer's texture reader opens only what the view decoder accepts
    // as a JPEG, PNG or TIFF file; anything else renders as a missing texture.
    const QString imagePath = simulation.inputImageFileName();
    const auto header =
        imagePath.isEmpty() ? std::expected<ViewDecoder::Header, QString>() : ViewDecoder::inspect(imagePath);
    if (header)
        scene.m_imagePath = imagePath;
    else
        qWarning().noquote() << ViewDecoder::message(imagePath, header.error());
    scene.m_borderSize = FieldChecks::toNumberOrZero(simulation.borderSize());
    scene.m_borderColor = QColor::fromString(simulation.borderColor());
    scene.m_backgroundColor = QColor::fromString(simulation.backgroundColor());
    scene.m_orientation = vertical ? DefaultSceneFactory::Vertical : DefaultSceneFactory::Horizontal;
    scene.m_rotationAxis = vertical ? CameraController::Y : CameraController::X;
    return scene;
}

std::unique_ptr<SceneFactory> SimulationSceneParameters::createFactory() const {
    return std::make_unique<DefaultSceneFactory>(m_lens, m_viewingDistance, m_printWidth, m_printHeight,
                                                 m_imagePath, m_imageScale, m_borderSize, m_borderColor,
                                                 m_backgroundColor, m_orientation);
}

void SimulationSceneParameters::resetCamera(CameraController& camera) const {
    camera.panTo(0.0f, 0.0f);
    camera.rotate(0.0f, m_rotationAxis);
    camera.zoomTo(1.0f);
}
