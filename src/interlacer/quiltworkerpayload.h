#pragma once

#include "interlacer/quilt.h"

#include <QList>
#include <QString>

#include <cstdint>

// Immutable description of one quilt job: the views in quilt order, the
// grid and the block size in pixels.
class QuiltWorkerPayload {
public:
    struct Data {
        QList<QString> inputFiles;
        QString outputFile;
        Quilt::Layout layout = Quilt::TopDown;
        std::uint8_t rows = 1;
        std::uint8_t cols = 1;
        std::uint16_t blockWidth = 0;
        std::uint16_t blockHeight = 0;
    };

    explicit QuiltWorkerPayload(Data&& data);

    const QList<QString>& inputFiles() const { return m_data.inputFiles; }
    const QString& outputFile() const { return m_data.outputFile; }
    Quilt::Layout layout() const { return m_data.layout; }
    std::uint8_t rows() const { return m_data.rows; }
    std::uint8_t cols() const { return m_data.cols; }
    std::uint16_t blockWidth() const { return m_data.blockWidth; }
    std::uint16_t blockHeight() const { return m_data.blockHeight; }

private:
    const Data m_data;
};
