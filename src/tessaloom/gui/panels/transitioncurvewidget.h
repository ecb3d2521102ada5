#pragma once

#include "common/observer.h"

#include <QMetaObject>
#include <QWidget>

#include <memory>

class ImageData;
class Ui_TransitionCurveWidget;

// Edits the transition curve of the project's image settings: a weight slider
// in hundredths (sharp at 0, smooth at 100) and a check box for the piecewise
// type above a plot of the curve. Edits go to the model and come back through
// its change signals. GUI thread only.
class TransitionCurveWidget final : public QWidget, public Observer<ImageData> {
    Q_OBJECT
public:
    explicit TransitionCurveWidget(QWidget* parent = nullptr);
    ~TransitionCurveWidget() override;

    void setModel(const std::shared_ptr<ImageData>& model) override;
    void updateView();

public slots:
    void onWeightSliderChanged();
    void onTypeCheckboxChanged();

private:
    Ui_TransitionCurveWidget* ui;
    std::shared_ptr<ImageData> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
};
