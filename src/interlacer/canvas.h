#pragma once

#include "interlacer/image.h"
#include "interlacer/rectangle.h"

#include "common/math/window.h"

// Image that knows the print resolution and maps pixels to rectangles in
// inches, origin at the image centre, y pointing up.
class Canvas : public Image {
public:
    Canvas(unsigned int width, unsigned int height, double horizontalResolution, double verticalResolution);
    ~Canvas() override;

    Rectangle getPixelDimensions(unsigned int x, unsigned int y) const;
    Rectangle getWindowDimensions(const Window<unsigned int>& window) const;
    double getHorizontalResolution() const { return m_horizontalResolution; }
    double getVerticalResolution() const { return m_verticalResolution; }
    void setCenter(double cx, double cy);

protected:
    // A canvas of that geometry whose subclass keeps the pixels.
    Canvas(WithoutPixels, unsigned int width, unsigned int height, double horizontalResolution,
           double verticalResolution);

private:
    double m_pixelWidth;
    double m_pixelHeight;
    double m_cx;
    double m_cy;
    double m_horizontalResolution;
    double m_verticalResolution;
};
