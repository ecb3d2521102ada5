#pragma once

#include <QWidget>

#include <memory>

class TransitionCurve;

// Plots a transition curve in red, 3 pixels inside a framed quarter grid,
// y upward. Shares the curve with whoever handed it over. GUI thread only.
class BasicCurveWidget final : public QWidget {
    Q_OBJECT
public:
    explicit BasicCurveWidget(QWidget* parent = nullptr);
    ~BasicCurveWidget() override;

    std::shared_ptr<TransitionCurve> getCurve() const { return m_curve; }
    // Does not repaint: the caller calls update().
    void setCurve(std::shared_ptr<TransitionCurve> curve) { m_curve = std::move(curve); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<TransitionCurve> m_curve;
};
