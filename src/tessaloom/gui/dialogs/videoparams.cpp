#include "tessaloom/gui/dialogs/videoparams.h"

VideoParams::VideoParams(double startAngle, double angleIncrement, int frames)
    : m_startAngle(startAngle)
    , m_angleIncrement(angleIncrement)
    , m_frames(frames) {}
