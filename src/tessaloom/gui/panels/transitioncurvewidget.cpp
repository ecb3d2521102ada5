#include "tessaloom/gui/panels/transitioncurvewidget.h"

#include "ui_transitioncurvewidget.h"

#include "interlacer/transitioncurve.h"
#include "data/imagedata.h"
#include "data/transitiontype.h"

#include <QSignalBlocker>

#include <cmath>

TransitionCurveWidget::TransitionCurveWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_TransitionCurveWidget) {
    ui->setupUi(this);
    ui->weightSlider->setValue(50);
    ui->basicCurveWidget->setCurve(std::make_shared<TransitionCurve>(TransitionCurve::RATIONAL_BEZIER, 0.5));
    connect(ui->weightSlider, &QSlider::valueChanged, this, &TransitionCurveWidget::onWeightSliderChanged);
    connect(ui->typeCheckBox, &QCheckBox::checkStateChanged, this,
            &TransitionCurveWidget::onTypeCheckboxChanged);
}

TransitionCurveWidget::~TransitionCurveWidget() { delete ui; }

void TransitionCurveWidget::setModel(const std::shared_ptr<ImageData>& model) {
    for (const auto& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (!m_model)
        return;
    m_modelConnections = {connect(m_model.get(), &ImageData::transitionCurveWeightChanged, this,
                                  &TransitionCurveWidget::updateView),
                          connect(m_model.get(), &ImageData::transitionCurveTypeChanged, this,
                                  &TransitionCurveWidget::updateView)};
    updateView();
}

void TransitionCurveWidget::updateView() {
    if (!m_model)
        return;
    const QSignalBlocker blockSlider(ui->weightSlider);
    const std::shared_ptr<TransitionCurve> curve = ui->basicCurveWidget->getCurve();
    const bool piecewise = m_model->transitionCurveType().id() == TransitionType::PIECEWISE.id();
    curve->setType(piecewise ? TransitionCurve::PIECEWISE_LINEAR : TransitionCurve::RATIONAL_BEZIER);
    ui->typeCheckBox->setChecked(piecewise);
    // C form: the model stores numbers with a point; no number reads as 0.
    const double weight = m_model->transitionCurveWeight().toDouble();
    curve->setWeight(weight);
    ui->weightSlider->setValue(static_cast<int>(std::floor(weight * 100 + 0.5)));
    ui->basicCurveWidget->update();
}

void TransitionCurveWidget::onWeightSliderChanged() {
    if (m_model)
        m_model->setTransitionCurveWeight(QString::number(ui->weightSlider->value() / 100.0, 'g', 6));
}

void TransitionCurveWidget::onTypeCheckboxChanged() {
    if (m_model)
        m_model->setTransitionCurveType(ui->typeCheckBox->isChecked() ? TransitionType::PIECEWISE
                                                                      : TransitionType::SMOOTH);
}
