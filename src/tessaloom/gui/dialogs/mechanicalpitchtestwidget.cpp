#include "tessaloom/gui/dialogs/mechanicalpitchtestwidget.h"

#include "tessaloom/gui/dialogs/dialogfields.h"
#include "tessaloom/gui/dialogs/validationreport.h"
#include "ui_mechanicalpitchtestwidget.h"

#include "data/mechanicalpitchtestdata.h"
#include "data/mechanicalpitchtestdatavalidator.h"

#include <QDialog>

MechanicalPitchTestWidget::MechanicalPitchTestWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_MechanicalPitchTestWidget>()) {
    ui->setupUi(this);
    connect(ui->generateButton, &QPushButton::clicked, this, &MechanicalPitchTestWidget::generate);

    using namespace DialogFields;
    using Data = MechanicalPitchTestData;
    const auto store = [this](void (Data::*setter)(const QString&)) {
        return [this, setter](const QString& text) {
            if (m_model)
                (m_model.get()->*setter)(text);
        };
    };
    // A refused text is replaced by what the data holds.
    const auto refresh = [this] { updateView(); };
    setUpNumber(ui->startPitchField, this, 0, 9999, 5, "1", "1000");
    commitNumber(ui->startPitchField, this, store(&Data::setStartPitch), refresh);
    setUpNumber(ui->endPitchField, this, 0, 9999, 5, "1", "1000");
    commitNumber(ui->endPitchField, this, store(&Data::setEndPitch), refresh);
    setUpNumber(ui->horizontalResolutionField, this, 0, 99999, 3, "10", "10353");
    commitNumber(ui->horizontalResolutionField, this, store(&Data::setHorizontalResolution), refresh);
    setUpNumber(ui->verticalResolutionField, this, 0, 99999, 3, "10", "10353");
    commitNumber(ui->verticalResolutionField, this, store(&Data::setVerticalResolution), refresh);
    ui->widthField->setRange(0, 999, 5, 1, 100);
    commitLength(ui->widthField, this, store(&Data::setWidth));
    followUnit(ui->widthField, ui->widthUnitLabel);
    ui->heightField->setRange(0, 999, 5, 1, 100);
    commitLength(ui->heightField, this, store(&Data::setHeight));
    followUnit(ui->heightField, ui->heightUnitLabel);
}

MechanicalPitchTestWidget::~MechanicalPitchTestWidget() = default;

void MechanicalPitchTestWidget::setModel(const std::shared_ptr<MechanicalPitchTestData>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    if (!m_model)
        return;
    using Data = MechanicalPitchTestData;
    using Self = MechanicalPitchTestWidget;
    connect(m_model.get(), &Data::startPitchChanged, this, &Self::showStartPitch);
    connect(m_model.get(), &Data::endPitchChanged, this, &Self::showEndPitch);
    connect(m_model.get(), &Data::widthChanged, this, &Self::showWidth);
    connect(m_model.get(), &Data::heightChanged, this, &Self::showHeight);
    connect(m_model.get(), &Data::horizontalResolutionChanged, this, &Self::showHorizontalResolution);
    connect(m_model.get(), &Data::verticalResolutionChanged, this, &Self::showVerticalResolution);
    updateView();
}

void MechanicalPitchTestWidget::updateView() {
    if (!m_model)
        return;
    showStartPitch();
    showEndPitch();
    showHorizontalResolution();
    showVerticalResolution();
    showWidth();
    showHeight();
}

bool MechanicalPitchTestWidget::validate() {
    MechanicalPitchTestDataValidator validator(m_model);
    validator.validate();
    return ValidationReport::show(window(), tr("Error"), validator.getErrors());
}

void MechanicalPitchTestWidget::generate() {
    if (!m_model || !validate())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->accept();
}

void MechanicalPitchTestWidget::showStartPitch() {
    DialogFields::showNumber(ui->startPitchField, m_model->startPitch());
}

void MechanicalPitchTestWidget::showEndPitch() {
    DialogFields::showNumber(ui->endPitchField, m_model->endPitch());
}

void MechanicalPitchTestWidget::showHorizontalResolution() {
    DialogFields::showNumber(ui->horizontalResolutionField, m_model->horizontalResolution());
}

void MechanicalPitchTestWidget::showVerticalResolution() {
    DialogFields::showNumber(ui->verticalResolutionField, m_model->verticalResolution());
}

void MechanicalPitchTestWidget::showWidth() { ui->widthField->setValue(m_model->width()); }

void MechanicalPitchTestWidget::showHeight() { ui->heightField->setValue(m_model->height()); }
