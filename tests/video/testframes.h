#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

// Small synthetic frames for the video tests and ways to compare them.
class TestFrames final {
public:
    // Vertical colour bars that move two pixels to the right per frame.
    static QImage colourBars(QSize size, int index);
    static QList<QImage> sequence(QSize size, int count);
    static QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB888);
    // Peak signal-to-noise ratio over the three colour channels, in dB.
    static double psnr(const QImage& a, const QImage& b);
    // Largest channel difference between two colours.
    static int distance(QColor a, QColor b);
};
