#pragma once

#include "common/observer.h"
#include "data/focustoolvalidator.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QPoint>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>

class BokehData;
class PageLayout;
class PrintData;
class ProjectData;
class QAction;

// The focus-point overlay of the thumbnail preview: a cross the user drags over the
// print page and a blur ruler along the left edge of the visible area. A drag writes
// nothing; a release that changes the stored texts clears every view's refocused image,
// stores both parameters in the project and announces them. Follows the project's print
// and refocus settings. Owns its actions and validator; GUI thread only.
class BokehPlugin final : public ImageWidgetPlugin, public Observer<ProjectData> {
    Q_OBJECT
public:
    // A point on the page in inches from the page centre, x to the right, y down.
    struct Location2D {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Location2D&) const = default;
    };
    enum InteractionState : int { MOVE = 0, BLUR = 1, IDLE = 2 };

    static constexpr int BLUR_STRIP_WIDTH = 21;
    static constexpr double CROSS_GRAB_DISTANCE = 64.0;

    explicit BokehPlugin(QObject* parent = nullptr);
    ~BokehPlugin() override;

    void setModel(const std::shared_ptr<ProjectData>& model) override;
    void setEnabled(bool enabled) override;
    bool isValid() const override;
    ErrorReport getErrors() const override;
    void paint(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void reset();
    void getCurrentFocusParameters(QPointF& normalizedPoint, float& blurRadius) const;
    QSizeF getPrintSize() const;

    Location2D crossLocation() const { return m_crossLocation; }
    float blurAmount() const { return m_blurAmount; }
    InteractionState state() const { return m_state; }
    QAction* controlsAction() const { return m_controlsAction; }

    Location2D normalizedToLocation(const QPointF& normalized) const;
    QPointF locationToNormalized(const Location2D& location) const;
    QPoint locationToPoint(const Location2D& location) const;
    // 1 at the top row of the visible area, 0 just below its bottom.
    double getBlurControllerValue(const QMouseEvent* event) const;
    bool isNearCross() const;
    static double distance(const QPoint& a, const QPoint& b);
    void updateBokehData(const QPointF& normalized, float blur);

signals:
    void focusParametersChanged(QPointF normalizedPoint, float blurRadius);
    void controlsToggled(bool visible);

public slots:
    void onBlurAmountChanged();
    void onFocusPointChanged();
    void onPrintDataChanged();

private:
    void createActions();
    void loadFromModel();
    void resetBokeh();
    // Whether writing these parameters would change the project's texts.
    bool storedTextsDiffer(const QPointF& normalized, float blur) const;
    void updateCrossLocation();
    void startDrag(InteractionState state);
    PageLayout layout() const;
    // Without a host, or while it shows no picture, the tool neither draws nor reacts.
    bool hasPicture() const;
    QSize pictureSize() const;
    QPoint hostPosition(const QMouseEvent* event) const;
    std::shared_ptr<BokehData> bokeh() const;

    std::shared_ptr<ProjectData> m_model;
    std::shared_ptr<PrintData> m_connectedPrint;
    std::shared_ptr<BokehData> m_connectedBokeh;
    FocusToolValidator m_validator;
    Location2D m_crossLocation;
    Location2D m_startLocation;
    Location2D m_moveOffset;
    QPoint m_pressPosition;
    QPoint m_lastMousePosition;
    InteractionState m_state = IDLE;
    float m_blurAmount = 0.0f;
    QAction* m_separatorAction = nullptr;
    QAction* m_controlsAction = nullptr;
};
