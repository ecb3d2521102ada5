/*
 * Holds the settings of one job in a plain struct that the caller fills in and then hands over,
 * after which only const getters reach them. No value is checked or converted on the way, so a
 * getter returns exactly what the caller set or the default below.
 */
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Immutable description of one interlacing job. Lengths in inches,
// resolutions in pixels per inch; lensOrientation 0 means vertical lenses,
// any other value horizontal ones.
class InterlacerWorkerPayload {
public:
    struct Data {
        QList<QString> inputFiles;
        QString outputFile;
        double cellSize = 0.0;
        // Empty unless the caller sets it, so a reader has to test it before use.
        std::optional<double> lensSize;
        double horizontalResolution = 0.0;
        double verticalResolution = 0.0;
        double totalWidth = 0.0;
        double totalHeight = 0.0;
        int lensOrientation = 0;
        std::uint8_t rows = 1;
        std::uint8_t cols = 1;
        bool stretchEnabled = false;
        double requestedMarginWidth = 0.0;
        double requestedMarginHeight = 0.0;
        double transitionWeight = 1.0;
        int transitionType = 0;
        bool autoBlendEnabled = false;
        std::uint16_t sideImagesToBlend = 0;
    };

    // Binds only to an rvalue: a named Data has to be passed with std::move and is left
    // moved-from.
    explicit InterlacerWorkerPayload(Data&& data);

    // A reference into the payload, valid only as long as the payload lives.
    const QList<QString>& inputFiles() const { return m_data.inputFiles; }
    const QString& outputFile() const { return m_data.outputFile; }
    double cellSize() const { return m_data.cellSize; }
    std::optional<double> lensSize() const { return m_data.lensSize; }
    double horizontalResolution() const { return m_data.horizontalResolution; }
    double verticalResolution() const { return m_data.verticalResolution; }
    double totalWidth() const { return m_data.totalWidth; }
    double totalHeight() const { return m_data.totalHeight; }
    int lensOrientation() const { return m_data.lensOrientation; }
    std::uint8_t rows() const { return m_data.rows; }
    std::uint8_t cols() const { return m_data.cols; }
    bool stretchEnabled() const { return m_data.stretchEnabled; }
    double requestedMarginWidth() const { return m_data.requestedMarginWidth; }
    double requestedMarginHeight() const { return m_data.requestedMarginHeight; }
    double transitionWeight() const { return m_data.transitionWeight; }
    int transitionType() const { return m_data.transitionType; }
    bool autoBlendEnabled() const { return m_data.autoBlendEnabled; }
    std::uint16_t sideImagesToBlend() const { return m_data.sideImagesToBlend; }

private:
    // Being const, it rules out assigning one payload to another, and moving a payload copies this
    // data.
    const Data m_data;
};
