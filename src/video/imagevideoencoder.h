#pragma once

#include "video/videoencoder.h"

#include <QString>

#include <cstdint>

// Writes every frame as the next numbered image beside the chosen file name:
// /out/v.png gives /out/v_001.png, /out/v_002.png, ... The format follows the suffix.
// A frame that cannot be written fails the video (see errorString) and leaves
// an earlier file of its name as it was; the later frames keep their numbers.
class ImageVideoEncoder final : public VideoEncoder {
public:
    explicit ImageVideoEncoder(const QString& fileName);

    void begin() override;
    void addFrame(const QImage& frame) override;
    void end() override;

    // Path of frame number `number` (the first frame is 1).
    QString framePath(std::uint32_t number) const;

private:
    QString m_fileName;
    // 32 bits so that a sequence past 65535 frames never wraps onto earlier files.
    std::uint32_t m_frameCounter = 0;
};
