#pragma once

#include <QImage>

// Running-sum box blur: each pass averages a (2 x radius + 1) window along the
// rows, then along the columns, with edge pixels repeated. The cost per pass does
// not depend on the radius.
class StackBlur final {
public:
    // Result in ARGB32, channels blurred independently (no premultiplication);
    // a radius or pass count below 1 returns a copy of the image.
    static QImage blur(const QImage& image, int radius, int passes);
};
