#include "tessaloom/gui/dialogs/depthoffieldcalculatorwidget.h"

#include "tessaloom/gui/dialogs/calculatorresult.h"
#include "tessaloom/gui/dialogs/dialogfields.h"
#include "ui_depthoffieldcalculatorwidget.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/depthoffielddata.h"
#include "interlacer/stereoutils.h"

#include <optional>

DepthOfFieldCalculatorWidget::DepthOfFieldCalculatorWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_DepthOfFieldCalculatorWidget>()) {
    ui->setupUi(this);
    connect(ui->calculateButton, &QPushButton::clicked, this, &DepthOfFieldCalculatorWidget::updateResult);
    // The widget as context: the connection ends with the dialog.
    if (SessionSettings* settings = SessionSettings::instance())
        connect(settings, &SessionSettings::valueChanged, this,
                &DepthOfFieldCalculatorWidget::followUnitSetting);

    using namespace DialogFields;
    using Data = DepthOfFieldData;
    const auto store = [this](void (Data::*setter)(const QString&)) {
        return [this, setter](const QString& text) {
            if (m_model)
                (m_model.get()->*setter)(text);
        };
    };
    // A refused text is replaced by what the data holds.
    const auto refresh = [this] {
        if (!m_model)
            return;
        showOpticalPitch();
        showHorizontalResolution();
        showAngleOfView();
    };
    setUpNumber(ui->opticalPitchField, this, 0, 9999, 5, "0", "9999");
    commitNumber(ui->opticalPitchField, this, store(&Data::setOpticalPitch), refresh);
    setUpNumber(ui->horizontalResolutionField, this, 0, 9999, 5, "0", "9999");
    commitNumber(ui->horizontalResolutionField, this, store(&Data::setHorizontalResolution), refresh);
    setUpNumber(ui->angleOfViewField, this, 0, 99, 5, "0", "99");
    commitNumber(ui->angleOfViewField, this, store(&Data::setAngleOfView), refresh);
}

DepthOfFieldCalculatorWidget::~DepthOfFieldCalculatorWidget() = default;

void DepthOfFieldCalculatorWidget::setModel(const std::shared_ptr<DepthOfFieldData>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    if (!m_model)
        return;
    using Data = DepthOfFieldData;
    using Self = DepthOfFieldCalculatorWidget;
    connect(m_model.get(), &Data::opticalPitchChanged, this, &Self::showOpticalPitch);
    connect(m_model.get(), &Data::horizontalResolutionChanged, this, &Self::showHorizontalResolution);
    connect(m_model.get(), &Data::angleOfViewChanged, this, &Self::showAngleOfView);
    updateView();
}

void DepthOfFieldCalculatorWidget::updateView() {
    if (!m_model)
        return;
    showOpticalPitch();
    showHorizontalResolution();
    showAngleOfView();
    updateResult();
}

void DepthOfFieldCalculatorWidget::updateResult() {
    if (!m_model)
        return;
    using namespace CalculatorResult;
    const double pitch = input(m_model->opticalPitch());
    const double resolution = input(m_model->horizontalResolution());
    const double angle = radians(input(m_model->angleOfView()));
    std::optional<double> depth;
    if (pitch > 0 && usableAngle(angle))
        depth = StereoUtils::lenticularDepthOfField(pitch, resolution, angle);
    ui->depthOfFieldField->setText(format(depth));
    ui->depthOfFieldUnitLabel->setText(unitLabel());
}

void DepthOfFieldCalculatorWidget::followUnitSetting(const QString& key, const QVariant&) {
    if (key == SessionProperties::Options::LENGTH_UNIT)
        updateResult();
}

void DepthOfFieldCalculatorWidget::showOpticalPitch() {
    DialogFields::showNumber(ui->opticalPitchField, m_model->opticalPitch());
}

void DepthOfFieldCalculatorWidget::showHorizontalResolution() {
    DialogFields::showNumber(ui->horizontalResolutionField, m_model->horizontalResolution());
}

void DepthOfFieldCalculatorWidget::showAngleOfView() {
    DialogFields::showNumber(ui->angleOfViewField, m_model->angleOfView());
}
