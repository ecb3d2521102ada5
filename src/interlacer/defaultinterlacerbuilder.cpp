/*
 * Derives the geometry of one print copy and hands the parts to a new interlacer, which takes
 * ownership of them. The light field and the cameras get the same angle and distance and are both
 * centred on the window's middle, so the two must be changed together.
 */
#include "interlacer/defaultinterlacerbuilder.h"

#include "interlacer/camerasarray.h"
#include "interlacer/fileimageprovider.h"
#include "interlacer/sphericallightfield.h"

#include <algorithm>
#include <cmath>

// The canvas must be set first, as it is dereferenced at once.
std::unique_ptr<Interlacer> DefaultInterlacerBuilder::ObjectBuilder::build() const {
    const Rectangle area = canvas->getWindowDimensions(window);
    const double cx = area.getCenter().x;
    const double distance = area.m_width;
    double angle = DefaultAngleOfView;
    // Cell size 10, lens size 9 and distance 90 give 0.5 * 10 * 9 / 1 = 45, and 2 atan(45 / 90) is
    // the default angle.
    if (lensSize)
        angle = 2.0 * std::atan(0.5 * cellSize * *lensSize / (cellSize - *lensSize) / distance);

    auto lightField =
        std::make_unique<SphericalLightField>(SphericalLightField::Data{cellSize, angle, distance});
    lightField->setViewingPoint(cx, 0.0, distance);
    // Capped as in FileImageProvider, so cameras and views agree in number.
    const auto viewCount =
        static_cast<std::uint16_t>(std::min<qsizetype>(files.size(), ImageProvider::MaximumImages));
    auto cameras =
        std::make_unique<CamerasArray>(CamerasArray::Data{viewCount, angle, distance, sideImagesToBlend});
    cameras->setOffset(cx);

    auto interlacer = std::make_unique<Interlacer>(Interlacer::Data{
        *canvas, window, std::make_unique<ImageWeightMatrix>(window.getWidth()),
        std::make_unique<FileImageProvider>(
            files, orientation == 1 ? FileImageProvider::None : FileImageProvider::CounterClockwise, space),
        std::move(lightField), std::move(cameras)});
    interlacer->setPixelSubdivisionMatrix(std::make_unique<PixelSubdivisionMatrix>(1, subdivisions));
    interlacer->setTransitionCurve(std::make_unique<TransitionCurve>(transitionType, transitionWeight));
    return interlacer;
}
