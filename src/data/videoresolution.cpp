#include "data/videoresolution.h"

VideoResolution::VideoResolution(int id, const QString& name, const QString& label, std::uint16_t width,
                                 std::uint16_t height)
    : Enum(id, name, label)
    , m_width(width)
    , m_height(height) {}

const VideoResolution VideoResolution::RES_2160P(0, "2160p", "3840 x 2160 - 4K UHD", 3840, 2160);
const VideoResolution VideoResolution::RES_1440P(1, "1440p", "2560 x 1440 - WQHD", 2560, 1440);
const VideoResolution VideoResolution::RES_1080P(2, "1080p", "1920 x 1080 - FHD", 1920, 1080);
const VideoResolution VideoResolution::RES_720P(3, "720p", "1280 x 720 - HD", 1280, 720);
const VideoResolution VideoResolution::RES_360P(5, "360p", "640 x 360 - nHD", 640, 360);
