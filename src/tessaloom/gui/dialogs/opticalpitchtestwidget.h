#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class OpticalPitchTestData;
class Ui_OpticalPitchTestWidget;

// Content of the optical pitch-test dialog: the type of test print (colour or
// black and white) and the numbers of the test. Every committed edit and every
// type choice goes at once into the project's data; "Generate" accepts the
// enclosing dialog only when the data passes its validator. GUI thread only.
class OpticalPitchTestWidget final : public QWidget, public Observer<OpticalPitchTestData> {
    Q_OBJECT
public:
    explicit OpticalPitchTestWidget(QWidget* parent = nullptr);
    ~OpticalPitchTestWidget() override;

    void setModel(const std::shared_ptr<OpticalPitchTestData>& model) override;
    void updateView();
    // Shows every message of the validator in one error box; true when there is none.
    bool validate();

private:
    void generate();
    void commitType(int index);
    void showType();
    void showStartPitch();
    void showEndPitch();
    void showHorizontalResolution();
    void showVerticalResolution();
    void showWidth();
    void showHeight();

    std::unique_ptr<Ui_OpticalPitchTestWidget> ui;
    std::shared_ptr<OpticalPitchTestData> m_model;
};
