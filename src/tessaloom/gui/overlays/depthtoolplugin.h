#pragma once

#include "common/observer.h"
#include "data/depthtoolvalidator.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class PrintData;
class ProjectData;
class QAction;
class QFont;
class QPainter;
class QTimer;

// The depth tool of the anaglyph preview: two crosses floating in front of and
// behind the print, each drawn where the left and the right view's cameras see it,
// with their depths, an optional 3D ruler between them and a parallax ruler along
// the left edge of the visible area. The user drags a cross in the plane, sets its
// depth on the ruler strip or nudges it with the wheel. Owns its actions, timer and
// validator; GUI thread only.
class DepthToolPlugin final : public ImageWidgetPlugin, public Observer<ProjectData> {
    Q_OBJECT
public:
    // A point in inches: x right and y down from the page centre, z toward the viewer.
    struct Location3D {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        bool operator==(const Location3D&) const = default;
    };
    // A point of the print plane in inches from the page centre.
    struct Location2D {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Location2D&) const = default;
    };
    enum InteractionState : int { MOVE = 0, DEPTH = 1, WHEEL = 2, IDLE = 3 };

    static constexpr int RULER_STRIP_WIDTH = 21;
    static constexpr double CROSS_GRAB_DISTANCE = 64.0;
    static constexpr int WHEEL_TIMEOUT_MS = 1000;
    // The range the options offer; a settings file may hold anything.
    static constexpr int MIN_MAX_PARALLAX = 5;
    static constexpr int MAX_MAX_PARALLAX = 20;
    // A cross never comes nearer the viewer than this share of the viewing distance,
    // where the cameras' lines of sight would meet behind them.
    static constexpr double MAX_DEPTH_SHARE = 0.9;

    explicit DepthToolPlugin(QObject* parent = nullptr);
    ~DepthToolPlugin() override;

    void setModel(const std::shared_ptr<ProjectData>& model) override;
    void setLeftIndex(int row);
    void setRightIndex(int row);
    // Clamped to the options' range: 0 would divide the ruler by zero.
    void setMaxParallax(int maxParallax);
    // Validates again and puts the crosses back a quarter page left and right of the centre.
    void reset();

    double parallaxToDepth(double parallax) const;
    double depthToParallax(double depth) const;

    void paint(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Also false while fewer than two views are enabled, which the validator only
    // sees at its last run.
    bool isValid() const override;
    ErrorReport getErrors() const override;

    // Where the camera of the view in that row sees the cross on the print; NaN when
    // the geometry has no answer.
    Location2D findCrossProjection(const Location3D& cross, int row) const;
    QPoint locationToPoint(const Location2D& location) const;
    // The cross whose mid projection lies nearest the last pointer position, under 64 pixels.
    std::optional<int> findClosestCross() const;
    // -1 at the top of the visible area, +1 at its bottom.
    double getDepthControllerValue(const QMouseEvent* event) const;
    QString formatLength(double inches) const;

    QList<Location3D> crosses() const { return m_crosses; }
    int activeCross() const { return m_activeCross; }
    InteractionState state() const { return m_state; }
    double depthOffset() const { return m_depthOffset; }
    int leftIndex() const { return m_leftIndex; }
    int rightIndex() const { return m_rightIndex; }
    int maxParallax() const { return m_maxParallax; }
    bool isRulerEnabled() const { return m_rulerEnabled; }
    QAction* toggleAction() const { return m_toggleAction; }
    QAction* resetAction() const { return m_resetAction; }
    QAction* rulerAction() const { return m_rulerAction; }

private:
    // The inputs of the camera model, read afresh from the project.
    struct Geometry {
        double distance = 0.0;
        double stereoBase = 0.0;
        double depthPerLens = 0.0;
        int views = 0;
        int disabled = 0;
        double camera(int row) const;
    };

    void createActions();
    // Nothing when an input is missing or would divide by zero.
    std::optional<Geometry> geometry() const;
    int enabledViews() const;
    bool hasPage() const;
    // With a project, a picture, a page and a usable camera model.
    bool canInteract() const;
    void updateCrossLocation(int target);
    void startDrag(InteractionState state);
    void endWheel();
    QPoint hostPosition(const QMouseEvent* event) const;
    QSize pictureSize() const;
    void paintCross(QPainter& painter, const Location3D& cross, int index, const QPoint& left,
                    const QPoint& right);
    void paintParallaxRuler(QPainter& painter, const QFont& font);

    std::shared_ptr<ProjectData> m_model;
    std::shared_ptr<PrintData> m_connectedPrint;
    DepthToolValidator m_validator;
    QList<Location3D> m_crosses{{}, {}};
    int m_activeCross = 0;
    Location3D m_startLocation;
    Location2D m_moveOffset;
    double m_depthOffset = 0.0;
    QPoint m_pressPosition;
    QPoint m_lastMousePosition;
    QTimer* m_wheelTimer = nullptr;
    InteractionState m_state = IDLE;
    int m_leftIndex = 0;
    int m_rightIndex = 0;
    int m_maxParallax = MIN_MAX_PARALLAX;
    bool m_rulerEnabled = false;
    QAction* m_toggleAction = nullptr;
    QAction* m_resetAction = nullptr;
    QAction* m_rulerAction = nullptr;
};
