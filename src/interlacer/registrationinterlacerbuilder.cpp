#include "interlacer/registrationinterlacerbuilder.h"

#include "interlacer/camerasarray.h"
#include "interlacer/defaultinterlacerbuilder.h"
#include "interlacer/registrationimageprovider.h"
#include "interlacer/sphericallightfield.h"

std::unique_ptr<Interlacer> RegistrationInterlacerBuilder::ObjectBuilder::build() const {
    const unsigned int width = canvas->getWidth(), height = canvas->getHeight();
    const double hres = canvas->getHorizontalResolution(), vres = canvas->getVerticalResolution();
    const double widthInInches = width / hres;
    const double angle = DefaultInterlacerBuilder::DefaultAngleOfView;
    return std::make_unique<Interlacer>(Interlacer::Data{
        *canvas, Window<unsigned int>(0, 0, width, height), std::make_unique<ImageWeightMatrix>(width),
        std::make_unique<RegistrationImageProvider>(
            RegistrationImageProvider::Data{viewCount, width, height, hres, vres, cellSize, margin}),
        std::make_unique<SphericalLightField>(SphericalLightField::Data{cellSize, angle, widthInInches}),
        std::make_unique<CamerasArray>(CamerasArray::Data{viewCount, angle, widthInInches, 0})});
}
