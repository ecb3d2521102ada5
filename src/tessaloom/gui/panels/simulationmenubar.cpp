#include "tessaloom/gui/panels/simulationmenubar.h"

#include "tessaloom/gui/dialogs/doublevalidator.h"
#include "ui_simulationmenubar.h"

#include "data/projectdata.h"

#include "common/localeutils.h"
#include "viewdecoder/viewdecoder.h"

#include <QAction>
#include <QFileInfo>
#include <QSignalBlocker>

SimulationMenuBar::SimulationMenuBar(QAction* loadInterlacedImageAction, QAction* simulateAction,
                                     QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::SimulationMenuBar>()) {
    ui->setupUi(this);
    loadInterlacedImageAction->setParent(this);
    simulateAction->setParent(this);
    connect(ui->loadInterlacedImageButton, &QPushButton::clicked, loadInterlacedImageAction,
            &QAction::trigger);
    ui->simulateButton->setText(simulateAction->text());
    connect(ui->simulateButton, &QPushButton::clicked, simulateAction, &QAction::trigger);
    ui->imageInfoField->setObjectName(QStringLiteral("ImageInfoField"));
    setUpFields();
}

SimulationMenuBar::~SimulationMenuBar() = default;

void SimulationMenuBar::setUpFields() {
    ui->interlacingDistanceField->setRange(0, 9999, 5, 5, 200);
    ui->interlacingDistanceField->setMaxLength(10);
    connect(ui->interlacingDistanceField, &QLineEdit::editingFinished, this,
            &SimulationMenuBar::interlacingDistanceFieldEditingFinished);

    ui->angleOfViewField->setValidator(new DoubleValidator(0, 99, 5, this));
    ui->angleOfViewField->setPlaceholderText(
        QStringLiteral("%1 - %2").arg(QStringLiteral("10"), QStringLiteral("70")));
    ui->angleOfViewField->setMaxLength(10);
    connect(ui->angleOfViewField, &QLineEdit::editingFinished, this,
            &SimulationMenuBar::angleOfViewFieldEditingFinished);

    const QString unit = ui->interlacingDistanceField->currentUnitLabel();
    ui->interlacingDistanceUnitLabel->setText(unit);
    ui->frameUnitLabel->setText(unit);
    connect(ui->interlacingDistanceField, &UnitAwareLineEdit::unitLabelChanged,
            ui->interlacingDistanceUnitLabel, &QLabel::setText);
    connect(ui->interlacingDistanceField, &UnitAwareLineEdit::unitLabelChanged, ui->frameUnitLabel,
            &QLabel::setText);

    ui->frameField->setRange(0, 99, 5, 0, 5);
    ui->frameField->setMaxLength(10);
    connect(ui->frameField, &QLineEdit::editingFinished, this,
            &SimulationMenuBar::borderSizeFieldEditingFinished);

    ui->frameColorPanel->setFrameSize(4);
    // Colours compare as colours: "#FFFFFF" and "#ffffff" are one colour and no edit.
    connect(ui->frameColorPanel, &ColorBox::colorSelected, this, [this](const QColor& color) {
        if (m_project && QColor::fromString(simulation()->borderColor()) != color)
            simulation()->setBorderColor(color.name());
    });
    connect(ui->backgroundColorPanel, &ColorBox::colorSelected, this, [this](const QColor& color) {
        if (m_project && QColor::fromString(simulation()->backgroundColor()) != color)
            simulation()->setBackgroundColor(color.name());
    });
    connect(ui->hideRegistreationCheckBox, &QCheckBox::checkStateChanged, this, [this] {
        if (m_project)
            simulation()->setRegistrationVisible(!ui->hideRegistreationCheckBox->isChecked());
    });
}

std::shared_ptr<SimulationData> SimulationMenuBar::simulation() const { return m_project->simulation(); }

void SimulationMenuBar::interlacingDistanceFieldEditingFinished() {
    if (!m_project)
        return;
    const QString value = ui->interlacingDistanceField->value();
    if (value == simulation()->interlacingDistance())
        return;
    simulation()->setInterlacingDistance(value);
    emit m_project->print()->dataChanged();
}

void SimulationMenuBar::angleOfViewFieldEditingFinished() {
    if (!m_project)
        return;
    const std::optional<QString> value = LocaleUtils::toCheckedStandardNumber(ui->angleOfViewField->text());
    if (!value) {
        // A grouped number would be read wrongly; keep what is stored.
        refreshAngleOfView();
        return;
    }
    if (*value == simulation()->angleOfView())
        return;
    simulation()->setAngleOfView(*value);
    emit m_project->print()->dataChanged();
}

void SimulationMenuBar::borderSizeFieldEditingFinished() {
    if (m_project)
        simulation()->setBorderSize(ui->frameField->value());
}

void SimulationMenuBar::refreshInterlacingDistance() {
    const QSignalBlocker blocker(ui->interlacingDistanceField);
    ui->interlacingDistanceField->setValue(simulation()->interlacingDistance());
}

void SimulationMenuBar::refreshAngleOfView() {
    const QSignalBlocker blocker(ui->angleOfViewField);
    ui->angleOfViewField->setText(LocaleUtils::toLocaleNumber(simulation()->angleOfView()));
}

void SimulationMenuBar::refreshBorderSize() {
    const QSignalBlocker blocker(ui->frameField);
    ui->frameField->setValue(simulation()->borderSize());
}

void SimulationMenuBar::refreshBorderColor() {
    const QSignalBlocker blocker(ui->frameColorPanel);
    ui->frameColorPanel->setColor(QColor::fromString(simulation()->borderColor()));
}

void SimulationMenuBar::refreshBackgroundColor() {
    const QSignalBlocker blocker(ui->backgroundColorPanel);
    ui->backgroundColorPanel->setColor(QColor::fromString(simulation()->backgroundColor()));
}

void SimulationMenuBar::refreshRegistration() {
    const QSignalBlocker blocker(ui->hideRegistreationCheckBox);
    ui->hideRegistreationCheckBox->setChecked(!simulation()->isRegistrationVisible());
}

void SimulationMenuBar::refreshImageInfo() {
    ui->imageInfoField->hide();
    ui->imageInfoField->clear();
    const QString path = simulation()->inputImageFileName();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const auto header = ViewDecoder::inspect(path);
    if (!header)
        return;
    const QSize size = header->size;
    const QString name = ui->imageInfoField->fontMetrics().elidedText(
        QFileInfo(path).fileName(), Qt::ElideRight, ui->imageInfoField->width());
    ui->imageInfoField->setText(
        QStringLiteral("%1<br>%2 x %3").arg(name.toHtmlEscaped()).arg(size.width()).arg(size.height()));
    ui->imageInfoField->show();
}

void SimulationMenuBar::updateView() {
    if (!m_project)
        return;
    refreshInterlacingDistance();
    refreshAngleOfView();
    refreshBorderSize();
    refreshBorderColor();
    refreshBackgroundColor();
    refreshRegistration();
    refreshImageInfo();
}

void SimulationMenuBar::setModel(const std::shared_ptr<ProjectData>& model) {
    if (m_project)
        disconnect(m_project->simulation().get(), nullptr, this, nullptr);
    m_project = model;
    if (!m_project)
        return;
    SimulationData* data = m_project->simulation().get();
    connect(data, &SimulationData::angleOfViewChanged, this, &SimulationMenuBar::refreshAngleOfView);
    connect(data, &SimulationData::interlacingDistanceChanged, this,
            &SimulationMenuBar::refreshInterlacingDistance);
    connect(data, &SimulationData::borderSizeChanged, this, &SimulationMenuBar::refreshBorderSize);
    connect(data, &SimulationData::borderColorChanged, this, &SimulationMenuBar::refreshBorderColor);
    connect(data, &SimulationData::backgroundColorChanged, this, &SimulationMenuBar::refreshBackgroundColor);
    connect(data, &SimulationData::inputImageFileNameChanged, this, &SimulationMenuBar::updateView);
    connect(data, &SimulationData::registrationVisibilityChanged, this, &SimulationMenuBar::updateView);
    updateView();
}
