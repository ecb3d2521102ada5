#pragma once

#include "interlacer/color.h"

// One bar of the registration marks; sizes in inches, position from the image
// centre, speed the distance it travels over the whole sequence of views.
struct RegistrationBar {
    Color color;
    double width;
    double position;
    double speed;
};
