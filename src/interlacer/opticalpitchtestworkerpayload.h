#pragma once

#include "interlacer/colorimagetype.h"

#include <QString>

// Immutable description of one optical pitch-test job. Cell sizes and page
// sizes in inches, resolutions in pixels per inch.
class OpticalPitchTestWorkerPayload {
public:
    struct Data {
        QString outputFile;
        ColorImageType type = ColorImageType::COLOR;
        double cellSizeStart = 0.0;
        double cellSizeEnd = 0.0;
        double horizontalResolution = 0.0;
        double verticalResolution = 0.0;
        double width = 0.0;
        double height = 0.0;
    };

    explicit OpticalPitchTestWorkerPayload(Data&& data);

    const QString& outputFile() const { return m_data.outputFile; }
    ColorImageType type() const { return m_data.type; }
    double cellSizeStart() const { return m_data.cellSizeStart; }
    double cellSizeEnd() const { return m_data.cellSizeEnd; }
    double horizontalResolution() const { return m_data.horizontalResolution; }
    double verticalResolution() const { return m_data.verticalResolution; }
    double width() const { return m_data.width; }
    double height() const { return m_data.height; }

private:
    const Data m_data;
};
