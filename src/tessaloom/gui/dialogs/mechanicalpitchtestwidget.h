#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class MechanicalPitchTestData;
class Ui_MechanicalPitchTestWidget;

// Content of the mechanical pitch-test dialog. Every committed edit goes at
// once into the project's data; "Generate" accepts the enclosing dialog only
// when the data passes its validator. GUI thread only.
class MechanicalPitchTestWidget final : public QWidget, public Observer<MechanicalPitchTestData> {
    Q_OBJECT
public:
    explicit MechanicalPitchTestWidget(QWidget* parent = nullptr);
    ~MechanicalPitchTestWidget() override;

    void setModel(const std::shared_ptr<MechanicalPitchTestData>& model) override;
    void updateView();
    // Shows every message of the validator in one error box; true when there is none.
    bool validate();

private:
    void generate();
    void showStartPitch();
    void showEndPitch();
    void showHorizontalResolution();
    void showVerticalResolution();
    void showWidth();
    void showHeight();

    std::unique_ptr<Ui_MechanicalPitchTestWidget> ui;
    std::shared_ptr<MechanicalPitchTestData> m_model;
};
