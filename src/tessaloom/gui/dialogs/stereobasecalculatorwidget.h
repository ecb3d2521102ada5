#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class StereoBaseData;
class Ui_StereoBaseCalculatorWidget;

// Content of the stereo-base calculator: the base line that spans the angle
// of view at the target distance. The inputs are the project's, the distance
// held in inches; the result is computed on "Calculate", on a change of the
// length unit and when the model arrives. GUI thread only.
class StereoBaseCalculatorWidget final : public QWidget, public Observer<StereoBaseData> {
    Q_OBJECT
public:
    explicit StereoBaseCalculatorWidget(QWidget* parent = nullptr);
    ~StereoBaseCalculatorWidget() override;

    void setModel(const std::shared_ptr<StereoBaseData>& model) override;
    void updateView();
    void updateResult();

private:
    void showAngleOfView();
    void showTargetDistance();

    std::unique_ptr<Ui_StereoBaseCalculatorWidget> ui;
    std::shared_ptr<StereoBaseData> m_model;
};
