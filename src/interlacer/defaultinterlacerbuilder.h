#pragma once

#include "interlacer/canvas.h"
#include "interlacer/interlacer.h"
#include "interlacer/transitioncurve.h"

#include "common/math/window.h"
#include "viewdecoder/colour/colourprofile.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Assembles the interlacer of one copy of a print from its view files: the
// width of the interlaced area serves as viewing distance, and the angle of
// view follows from the optical and mechanical pitch.
class DefaultInterlacerBuilder {
public:
    struct ObjectBuilder {
        Canvas* canvas = nullptr; // not owned
        int orientation = 1;      // 1: views as they are; otherwise turned counter-clockwise
        Window<unsigned int> window;
        QList<QString> files;
        ColourProfile space; // the print's, which the views are read into
        double cellSize = 0.0;
        std::optional<double> lensSize;
        double transitionWeight = 1.0;
        TransitionCurve::Type transitionType = TransitionCurve::RATIONAL_BEZIER;
        std::uint16_t sideImagesToBlend = 0;
        std::uint8_t subdivisions = 1;

        std::unique_ptr<Interlacer> build() const;
    };

    // 2 atan(1/2): the angle of view when no lens size is given.
    static constexpr double DefaultAngleOfView = 0.9272952180016122;
};
