#pragma once

class QPainter;

// The box behind the plot widgets: a dotted quarter grid and a solid frame, in grey.
namespace CurveBackground {
void paint(QPainter& painter, int width, int height);
}
