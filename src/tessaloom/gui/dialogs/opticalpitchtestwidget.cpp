#include "tessaloom/gui/dialogs/opticalpitchtestwidget.h"

#include "tessaloom/gui/dialogs/dialogfields.h"
#include "tessaloom/gui/dialogs/validationreport.h"
#include "ui_opticalpitchtestwidget.h"

#include "data/opticalpitchtestdata.h"
#include "data/opticalpitchtestdatavalidator.h"

#include <QDialog>

namespace {
const QString colorType = QStringLiteral("COLOR");
const QString blackAndWhiteType = QStringLiteral("BLACK_AND_WHITE");
} // namespace

OpticalPitchTestWidget::OpticalPitchTestWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_OpticalPitchTestWidget>()) {
    ui->setupUi(this);
    connect(ui->generateButton, &QPushButton::clicked, this, &OpticalPitchTestWidget::generate);

    using namespace DialogFields;
    using Data = OpticalPitchTestData;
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

    // The first item becomes current before the box is connected: building writes nothing.
    ui->typeComboBox->addItem(tr("Color"), colorType);
    ui->typeComboBox->addItem(tr("Black and White"), blackAndWhiteType);
    connect(ui->typeComboBox, &QComboBox::currentIndexChanged, this, &OpticalPitchTestWidget::commitType);
}

OpticalPitchTestWidget::~OpticalPitchTestWidget() = default;

void OpticalPitchTestWidget::setModel(const std::shared_ptr<OpticalPitchTestData>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    if (!m_model)
        return;
    using Data = OpticalPitchTestData;
    using Self = OpticalPitchTestWidget;
    connect(m_model.get(), &Data::typeChanged, this, &Self::showType);
    connect(m_model.get(), &Data::startPitchChanged, this, &Self::showStartPitch);
    connect(m_model.get(), &Data::endPitchChanged, this, &Self::showEndPitch);
    connect(m_model.get(), &Data::widthChanged, this, &Self::showWidth);
    connect(m_model.get(), &Data::heightChanged, this, &Self::showHeight);
    connect(m_model.get(), &Data::horizontalResolutionChanged, this, &Self::showHorizontalResolution);
    connect(m_model.get(), &Data::verticalResolutionChanged, this, &Self::showVerticalResolution);
    updateView();
}

void OpticalPitchTestWidget::updateView() {
    if (!m_model)
        return;
    showStartPitch();
    showEndPitch();
    showHorizontalResolution();
    showVerticalResolution();
    showWidth();
    showHeight();
    showType();
}

bool OpticalPitchTestWidget::validate() {
    OpticalPitchTestDataValidator validator(m_model);
    validator.validate();
    return ValidationReport::show(window(), tr("Error"), validator.getErrors());
}

void OpticalPitchTestWidget::generate() {
    if (!m_model || !validate())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->accept();
}

void OpticalPitchTestWidget::showStartPitch() {
    DialogFields::showNumber(ui->startPitchField, m_model->startPitch());
}

void OpticalPitchTestWidget::showEndPitch() {
    DialogFields::showNumber(ui->endPitchField, m_model->endPitch());
}

void OpticalPitchTestWidget::showHorizontalResolution() {
    DialogFields::showNumber(ui->horizontalResolutionField, m_model->horizontalResolution());
}

void OpticalPitchTestWidget::showVerticalResolution() {
    DialogFields::showNumber(ui->verticalResolutionField, m_model->verticalResolution());
}

void OpticalPitchTestWidget::showWidth() { ui->widthField->setValue(m_model->width()); }

void OpticalPitchTestWidget::showHeight() { ui->heightField->setValue(m_model->height()); }

void OpticalPitchTestWidget::commitType(int index) {
    if (m_model)
        m_model->setType(ui->typeComboBox->itemData(index).toString());
}

// A text that names no item first clears the selection, which stores an empty
// type; the refresh this causes then picks "Color".
void OpticalPitchTestWidget::showType() {
    const QString type = m_model->type();
    ui->typeComboBox->setCurrentIndex(ui->typeComboBox->findData(type.isEmpty() ? colorType : type));
}
