#pragma once

// The camera sweep of a simulation video: frame i is rendered with the camera
// turned by startAngle + i * angleIncrement (radians). A plain value.
class VideoParams final {
public:
    VideoParams() = default;
    VideoParams(double startAngle, double angleIncrement, int frames);

    double startAngle() const { return m_startAngle; }
    double angleIncrement() const { return m_angleIncrement; }
    int frames() const { return m_frames; }

private:
    double m_startAngle = 0.0;
    double m_angleIncrement = 0.0;
    int m_frames = 0;
};
