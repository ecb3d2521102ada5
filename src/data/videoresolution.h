#pragma once

#include "common/enum.h"

#include <QString>

#include <cstdint>

// Frame size of a simulation video. Identifier 4 is unused.
class VideoResolution final : public Enum<VideoResolution> {
public:
    static const VideoResolution RES_2160P;
    static const VideoResolution RES_1440P;
    static const VideoResolution RES_1080P;
    static const VideoResolution RES_720P;
    static const VideoResolution RES_360P;

    std::uint16_t getWidth() const { return m_width; }
    std::uint16_t getHeight() const { return m_height; }

private:
    VideoResolution(int id, const QString& name, const QString& label, std::uint16_t width,
                    std::uint16_t height);

    std::uint16_t m_width;
    std::uint16_t m_height;
};
