/*
 * Generates predictable test pictures and measures how far a decoded picture strays from them. The
 * generators compute each pixel from its position, and some also from a frame index, so a test can
 * rebuild the expected picture instead of storing it. The comparisons convert both images to
 * RGB888 first, so they measure colour and not storage format. The chart painter and the chart
 * check share chartColours() and the same four by three grid, and must change together.
 */
#include "testframes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

QImage TestFrames::colourBars(QSize size, int index) {
    static const QColor colours[] = {QColor(220, 40, 40), QColor(40, 200, 60), QColor(50, 70, 220),
                                     QColor(230, 230, 200)};
    QImage image(size, QImage::Format_RGB888);
    // The minimum of 2 keeps the divisor below from becoming 0 when the frame is narrower than
    // four pixels.
    const int barWidth = std::max(2, size.width() / 4);
    // Pixel x of frame i has the colour that pixel x + 2i has in frame 0. At a width of 64 a bar
    // is 16 pixels wide, so in frame 1 the second colour starts at x = 14 instead of 16.
    const int shift = 2 * index;
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const QColor& colour = colours[((x + shift) / barWidth) % 4];
            row[3 * x] = static_cast<uchar>(colour.red());
            row[3 * x + 1] = static_cast<uchar>(colour.green());
            row[3 * x + 2] = static_cast<uchar>(colour.blue());
        }
    }
    return image;
}

QList<QImage> TestFrames::sequence(QSize size, int count) {
    QList<QImage> frames;
    for (int i = 0; i < count; ++i)
        frames.append(colourBars(size, i));
    return frames;
}

QImage TestFrames::filled(QSize size, QColor colour, QImage::Format format) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

double TestFrames::psnr(const QImage& a, const QImage& b) {
    // Images that cannot be compared score 0, so a test for a minimum ratio fails on them.
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    const QImage first = a.convertToFormat(QImage::Format_RGB888);
    const QImage second = b.convertToFormat(QImage::Format_RGB888);
    double squares = 0.0;
    for (int y = 0; y < first.height(); ++y) {
        const uchar* p = first.constScanLine(y);
        const uchar* q = second.constScanLine(y);
        for (int i = 0; i < 3 * first.width(); ++i) {
            const double d = double(p[i]) - double(q[i]);
            squares += d * d;
        }
    }
    const double mse = squares / (3.0 * first.width() * first.height());
    // Identical images would divide by zero below; infinity passes every finite minimum. For
    // scale, a mean square error of 1 gives about 48 dB.
    if (mse == 0.0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

int TestFrames::distance(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

int TestFrames::largestDifference(const QImage& a, const QImage& b) {
    // No real difference is negative, so -1 cannot be mistaken for one.
    if (a.size() != b.size())
        return -1;
    const QImage first = a.convertToFormat(QImage::Format_RGB888);
    const QImage second = b.convertToFormat(QImage::Format_RGB888);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const uchar* p = first.constScanLine(y);
        const uchar* q = second.constScanLine(y);
        for (int i = 0; i < 3 * first.width(); ++i)
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

QImage TestFrames::tintedQuadrants(QSize size, int index) {
    static const int greys[] = {40, 100, 160, 220};
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int grey = greys[(y < size.height() / 2 ? 0 : 2) + (x < size.width() / 2 ? 0 : 1)];
            // The index may be at most 2: the brightest quadrant then has red 220 + 24 = 244,
            // while index 3 would reach 256, which the cast turns into 0.
            row[3 * x] = static_cast<uchar>(grey + 12 * index);
            row[3 * x + 1] = static_cast<uchar>(grey);
            row[3 * x + 2] = static_cast<uchar>(grey - 8 * index);
        }
    }
    return image;
}

const QList<QColor>& TestFrames::chartColours() {
    static const QList<QColor> colours = {
        QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(0, 0, 255),     QColor(0, 255, 255),
        QColor(255, 0, 255),   QColor(255, 255, 0),   QColor(255, 255, 255), QColor(0, 0, 0),
        QColor(128, 128, 128), QColor(205, 150, 120), QColor(20, 100, 110),  QColor(240, 140, 20),
    };
    return colours;
}

QImage TestFrames::colourChart(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Multiplying before dividing spreads the remainder of uneven sizes over the grid and
            // keeps the last pixel in column 3 and row 2.
            const int column = 4 * x / size.width();
            const int row = 3 * y / size.height();
            image.setPixelColor(x, y, chartColours()[4 * row + column]);
        }
    }
    return image;
}

int TestFrames::largestPatchDifference(const QImage& chart) {
    int largest = 0;
    for (int patch = 0; patch < 12; ++patch) {
        // Odd multiples of an eighth of the width and a sixth of the height are the patch centres.
        // In a 640x360 chart, patch 5 is in column 1 and row 1 and is sampled at (240, 180).
        const int x = (2 * (patch % 4) + 1) * chart.width() / 8;
        const int y = (2 * (patch / 4) + 1) * chart.height() / 6;
        largest = std::max(largest, distance(chart.pixelColor(x, y), chartColours()[patch]));
    }
    return largest;
}
