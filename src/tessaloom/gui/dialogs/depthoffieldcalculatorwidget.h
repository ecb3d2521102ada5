#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class DepthOfFieldData;
class QVariant;
class Ui_DepthOfFieldCalculatorWidget;

// Content of the lenticular depth-of-field calculator. The three inputs are
// the project's; the result is computed on "Calculate", on a change of the
// length unit and when the model arrives, never while an input is edited.
// GUI thread only.
class DepthOfFieldCalculatorWidget final : public QWidget, public Observer<DepthOfFieldData> {
    Q_OBJECT
public:
    explicit DepthOfFieldCalculatorWidget(QWidget* parent = nullptr);
    ~DepthOfFieldCalculatorWidget() override;

    void setModel(const std::shared_ptr<DepthOfFieldData>& model) override;
    void updateView();
    void updateResult();

private:
    void followUnitSetting(const QString& key, const QVariant& value);
    void showOpticalPitch();
    void showHorizontalResolution();
    void showAngleOfView();

    std::unique_ptr<Ui_DepthOfFieldCalculatorWidget> ui;
    std::shared_ptr<DepthOfFieldData> m_model;
};
