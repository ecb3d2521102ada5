#pragma once

#include "render/cameracontroller.h"

#include <QPaintDevice>
#include <QPoint>

#include <memory>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QRect;
class QWheelEvent;

// Mouse, wheel and key handling and the progress text shared by the two simulation
// displays, which differ only in how they draw the frame.
class DisplayInput {
public:
    static void mousePress(QMouseEvent* event, QPoint& lastPosition);
    // A left-button drag pans by the move as a fraction of the widget size.
    static void mouseMove(QMouseEvent* event, QPoint& lastPosition, const QSize& widgetSize,
                          CameraController& camera);
    static void wheel(QWheelEvent* event, CameraController& camera);
    static void keyPress(QKeyEvent* event, CameraController& camera);
    // "Complete %1%", bold, centred at the top, white with a black one-pixel outline.
    static void paintProgress(QPainter& painter, const QFont& widgetFont, int widgetWidth, int percent);
};
