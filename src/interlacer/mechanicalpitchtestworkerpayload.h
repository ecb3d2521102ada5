#pragma once

#include <QString>

// Immutable description of one mechanical pitch-test job. Lens sizes and
// page sizes in inches, resolutions in pixels per inch.
class MechanicalPitchTestWorkerPayload {
public:
    struct Data {
        QString outputFile;
        double lensSizeStart = 0.0;
        double lensSizeEnd = 0.0;
        double horizontalResolution = 0.0;
        double verticalResolution = 0.0;
        double width = 0.0;
        double height = 0.0;
    };

    explicit MechanicalPitchTestWorkerPayload(Data&& data);

    const QString& outputFile() const { return m_data.outputFile; }
    double lensSizeStart() const { return m_data.lensSizeStart; }
    double lensSizeEnd() const { return m_data.lensSizeEnd; }
    double horizontalResolution() const { return m_data.horizontalResolution; }
    double verticalResolution() const { return m_data.verticalResolution; }
    double width() const { return m_data.width; }
    double height() const { return m_data.height; }

private:
    const Data m_data;
};
