#pragma once

#include "tessaloom/gui/dialogs/videoparams.h"

// Derives simulation-video sweeps from a total angle and an angular step
// (radians). Stateless.
class VideoUtils final {
public:
    // Distance between the two eyes, inches: the unit of the viewing distance.
    static constexpr double STANDARD_EYES_DISTANCE = 2.5;

    // A sweep centred on zero with the given step that stays within
    // +-total/2. A total below zero gives fewer than one frame.
    static VideoParams videoParams(double total, double step);
    // The sweep of the frame centres when each frame is seen by two eyes that
    // are eyesAngle apart.
    static VideoParams anaglyphVideoParams(double total, double step, double eyesAngle);
    // Angle between the two eyes seen from the print; both lengths in one unit.
    static double eyesAngle(double eyeDistance, double distance);
};
