#pragma once

#include "interlacer/imageprovider.h"
#include "interlacer/registrationbar.h"

#include <cstdint>
#include <vector>

// The views of the registration marks printed in the margins: red bars that
// move across the sequence (they look sharp only at the right pitch), still
// black bars at the centre, at the quarters and near the edges.
class RegistrationImageProvider : public ImageProvider {
public:
    struct Data {
        std::uint16_t viewCount;
        unsigned int width;
        unsigned int height;
        double horizontalResolution;
        double verticalResolution;
        double cellSize;
        double margin;
    };

    explicit RegistrationImageProvider(Data&& data);

    std::uint16_t getNumberOfImages() const override { return m_data.viewCount; }
    std::unique_ptr<Image> getImage(std::uint16_t index) const override;
    const std::vector<RegistrationBar>& bars() const { return m_bars; }

private:
    Data m_data;
    double m_widthInInches;
    double m_pixelWidth;
    double m_e;
    long m_lensCount;
    std::vector<RegistrationBar> m_bars;
};
