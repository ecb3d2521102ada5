#pragma once

#include "common/enum.h"

#include <QString>

// What a simulation screenshot or video frame is made of.
class ImageRenderingType final : public Enum<ImageRenderingType> {
public:
    static const ImageRenderingType SINGLE_IMAGE;
    static const ImageRenderingType COLOR_ANAGLYPH;
    static const ImageRenderingType GRAYSCALE_ANAGLYPH;

private:
    ImageRenderingType(int id, const QString& name, const QString& label);
};
