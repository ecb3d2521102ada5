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
    // Largest channel difference between two images of one size; -1 for other sizes.
    static int largestDifference(const QImage& a, const QImage& b);

    // Four grey quadrants under a tint of the frame's own. The tint keeps the
    // chroma the same all over the frame, so 4:2:0 holds it without loss.
    static QImage tintedQuadrants(QSize size, int index);

    // Twelve patches in four columns and three rows: primaries, secondaries, greys and mixtures.
    static const QList<QColor>& chartColours();
    static QImage colourChart(QSize size);
    // Largest channel difference over the chart's patches, each measured at its centre.
    static int largestPatchDifference(const QImage& chart);
};
