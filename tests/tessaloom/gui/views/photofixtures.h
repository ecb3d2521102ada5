/*
 * Paints an artificial landscape from back to front, so that each later shape covers the ones
 * before it: sky, sun, three layers of hills, then five trees. Positions are fractions of the
 * width and height, so the layout follows the size, and nothing is random, so equal arguments
 * repeat the same drawing.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace photofixtures {

// A picture that reads as a photograph at a glance: a sky, hills, a sun and a few trees,
// light by day or dark at night; hue shifts the palette so views can be told apart.
inline QImage landscape(const QSize& size, bool light = true, int hue = 200) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = size.width();
    const int h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    // The hue is used unwrapped here and must lie in 0 to 359; only the hues derived from it are
    // reduced modulo 360.
    sky.setColorAt(0.0, QColor::fromHsv(hue, light ? 90 : 160, light ? 250 : 60));
    sky.setColorAt(0.6, QColor::fromHsv((hue + 20) % 360, light ? 40 : 120, light ? 255 : 35));
    // Also initialises the image, because QImage leaves the pixels of a new image undefined.
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(w * 0.72, h * 0.28, h * 0.12);
    sun.setColorAt(0.0, light ? QColor(255, 250, 210) : QColor(235, 235, 220));
    sun.setColorAt(1.0, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(w * 0.72, h * 0.28), h * 0.12, h * 0.12);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        hills.moveTo(0, h);
        // Below 24 pixels of width w / 24 is 0, and the loop would never advance without the
        // minimum step of 1.
        for (int x = 0; x <= w; x += std::max(1, w / 24)) {
            const double y =
                h * (0.55 + 0.1 * layer) + h * 0.06 * std::sin(x * (0.011 + 0.004 * layer) + layer);
            hills.lineTo(x, y);
        }
        hills.lineTo(w, h);
        hills.closeSubpath();
        // Nearer layers are darker: 170, 130, 90 by day and 60, 45, 30 at night.
        const int value = light ? 170 - 40 * layer : 60 - 15 * layer;
        painter.setBrush(QColor::fromHsv((hue + 120 + 15 * layer) % 360, 140, value));
        painter.drawPath(hills);
    }
    for (int tree = 0; tree < 5; ++tree) {
        const double x = w * (0.12 + 0.17 * tree);
        const double base = h * (0.78 + 0.03 * (tree % 2));
        painter.setBrush(light ? QColor(60, 40, 25) : QColor(20, 15, 10));
        painter.drawRect(QRectF(x - w * 0.006, base - h * 0.08, w * 0.012, h * 0.08));
        painter.setBrush(QColor::fromHsv((hue + 100) % 360, 170, light ? 110 : 40));
        painter.drawEllipse(QPointF(x, base - h * 0.12), w * 0.035, h * 0.07);
    }
    painter.end();
    return image;
}

} // namespace photofixtures
