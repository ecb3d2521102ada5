#pragma once

#include "interlacer/canvas.h"
#include "interlacer/interlacer.h"

#include <cstdint>
#include <memory>

// Assembles the interlacer of the registration marks over a whole canvas
// (in the worker a single row, repeated down the margins).
class RegistrationInterlacerBuilder {
public:
    struct ObjectBuilder {
        Canvas* canvas = nullptr; // not owned
        std::uint16_t viewCount = 0;
        double cellSize = 0.0;
        double margin = 0.0;

        std::unique_ptr<Interlacer> build() const;
    };
};
