#include "tessaloom/gui/dialogs/stereobasecalculatorwidget.h"

#include "tessaloom/gui/dialogs/calculatorresult.h"
#include "tessaloom/gui/dialogs/dialogfields.h"
#include "tessaloom/gui/dialogs/unitawarelineedit.h"
#include "ui_stereobasecalculatorwidget.h"

#include "data/stereobasedata.h"
#include "interlacer/stereoutils.h"

#include <optional>

StereoBaseCalculatorWidget::StereoBaseCalculatorWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_StereoBaseCalculatorWidget>()) {
    ui->setupUi(this);
    connect(ui->calculateButton, &QPushButton::clicked, this, &StereoBaseCalculatorWidget::updateResult);

    using namespace DialogFields;
    setUpNumber(ui->angleOfViewField, this, 0, 99, 5, "0", "99");
    commitNumber(
        ui->angleOfViewField, this,
        [this](const QString& text) {
            if (m_model)
                m_model->setAngleOfView(text);
        },
        [this] {
            if (m_model)
                showAngleOfView();
        });
    ui->targetDistanceField->setRange(0, 99999, 5, 0, 99999);
    commitLength(ui->targetDistanceField, this, [this](const QString& inches) {
        if (m_model)
            m_model->setTargetDistance(inches);
    });
    // Both units follow the field, then the result is shown in the new one.
    followUnit(ui->targetDistanceField, ui->targetDistanceUnitLabel);
    followUnit(ui->targetDistanceField, ui->stereoBaseUnitLabel);
    connect(ui->targetDistanceField, &UnitAwareLineEdit::unitLabelChanged, this,
            &StereoBaseCalculatorWidget::updateResult);
}

StereoBaseCalculatorWidget::~StereoBaseCalculatorWidget() = default;

void StereoBaseCalculatorWidget::setModel(const std::shared_ptr<StereoBaseData>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    if (!m_model)
        return;
    connect(m_model.get(), &StereoBaseData::angleOfViewChanged, this,
            &StereoBaseCalculatorWidget::showAngleOfView);
    connect(m_model.get(), &StereoBaseData::targetDistanceChanged, this,
            &StereoBaseCalculatorWidget::showTargetDistance);
    updateView();
}

void StereoBaseCalculatorWidget::updateView() {
    if (!m_model)
        return;
    showAngleOfView();
    showTargetDistance();
    updateResult();
}

void StereoBaseCalculatorWidget::updateResult() {
    if (!m_model)
        return;
    using namespace CalculatorResult;
    const double distance = input(m_model->targetDistance());
    const double angle = radians(input(m_model->angleOfView()));
    std::optional<double> base;
    if (usableAngle(angle))
        base = StereoUtils::simplifiedStereoBase(angle, distance);
    ui->stereoBaseField->setText(format(base));
}

void StereoBaseCalculatorWidget::showAngleOfView() {
    DialogFields::showNumber(ui->angleOfViewField, m_model->angleOfView());
}

void StereoBaseCalculatorWidget::showTargetDistance() {
    ui->targetDistanceField->setValue(m_model->targetDistance());
}
