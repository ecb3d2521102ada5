#include "tessaloom/gui/dialogs/simulationvideowidget.h"

#include "ui_simulationvideowidget.h"

#include "tessaloom/gui/dialogs/enumcombobox.h"
#include "tessaloom/gui/dialogs/intvalidator.h"
#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"

#include "common/gui/simplemessagebox.h"

#include <QDialog>

namespace {
constexpr int MinFrames = 1;
constexpr int MaxFrames = 100;
// The field takes more than the check allows, so that the check can say why.
constexpr int MaxTypedFrames = 999;
constexpr int MaxFramesLength = 3;

// Setting the same text again would move the cursor while the user types.
void setFieldText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}

bool playsBackAndForth(const VideoFormat& format) {
    return format.id() == VideoFormat::MP4.id() || format.id() == VideoFormat::WEBM.id();
}
} // namespace

SimulationVideoWidget::SimulationVideoWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::SimulationVideoWidget>()) {
    ui->setupUi(this);
    fillComboBoxes();
    ui->framesField->setValidator(new IntValidator(MinFrames, MaxTypedFrames, this));
    ui->framesField->setPlaceholderText(
        QStringLiteral("%1 - %2").arg(QString::number(MinFrames), QString::number(MaxFrames)));
    ui->framesField->setMaxLength(MaxFramesLength);
    connectControls();
}

SimulationVideoWidget::~SimulationVideoWidget() = default;

// Filled before any connection exists, so filling changes nothing in the model.
void SimulationVideoWidget::fillComboBoxes() {
    EnumComboBox::fill<VideoFormat>(ui->formatComboBox);
    EnumComboBox::fill<VideoResolution>(ui->resolutionComboBox);
    EnumComboBox::fill<ImageRenderingType>(ui->renderingTypeComboBox);
}

void SimulationVideoWidget::connectControls() {
    connect(ui->formatComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (const VideoFormat* format = EnumComboBox::current<VideoFormat>(ui->formatComboBox);
            format && m_model)
            m_model->setFormat(*format);
    });
    connect(ui->resolutionComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto* resolution = EnumComboBox::current<VideoResolution>(ui->resolutionComboBox);
            resolution && m_model)
            m_model->setResolution(*resolution);
    });
    connect(ui->backAndForthCheckBox, &QCheckBox::checkStateChanged, this, [this] {
        if (m_model)
            m_model->setBackAndForthEnabled(ui->backAndForthCheckBox->isChecked());
    });
    connect(ui->framesField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_model)
            m_model->setFrames(text);
    });
    connect(ui->renderingTypeComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto* type = EnumComboBox::current<ImageRenderingType>(ui->renderingTypeComboBox);
            type && m_model)
            m_model->setRenderingType(*type);
    });
    connect(ui->noFlipCheckBox, &QCheckBox::checkStateChanged, this, [this] {
        if (m_model)
            m_model->setNoFlippingEnabled(ui->noFlipCheckBox->isChecked());
    });
    connect(ui->autoFramesCheckBox, &QCheckBox::checkStateChanged, this, [this] {
        if (m_model)
            m_model->setAutoFramesEnabled(ui->autoFramesCheckBox->isChecked());
    });
    connect(ui->generateButton, &QPushButton::clicked, this, &SimulationVideoWidget::generate);
}

void SimulationVideoWidget::setModel(const std::shared_ptr<SimulationVideoViewModel>& model) {
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (!m_model)
        return;
    connectModel();
    keepSingleImageWhileTypeHidden();
    updateView();
}

void SimulationVideoWidget::connectModel() {
    const SimulationVideoViewModel* model = m_model.get();
    connect(model, &SimulationVideoViewModel::formatChanged, this, [this] {
        EnumComboBox::select(ui->formatComboBox, m_model->format());
        updateBackAndForthCheckboxAndLabel();
    });
    connect(model, &SimulationVideoViewModel::resolutionChanged, this,
            [this] { EnumComboBox::select(ui->resolutionComboBox, m_model->resolution()); });
    connect(model, &SimulationVideoViewModel::backAndForthEnabledChanged, this, [this] {
        ui->backAndForthCheckBox->setChecked(m_model->isBackAndForthEnabled());
        updateBackAndForthCheckboxAndLabel();
    });
    connect(model, &SimulationVideoViewModel::renderingTypeChanged, this,
            [this] { EnumComboBox::select(ui->renderingTypeComboBox, m_model->renderingType()); });
    connect(model, &SimulationVideoViewModel::noFlippingEnabledChanged, this,
            [this] { ui->noFlipCheckBox->setChecked(m_model->isNoFlippingEnabled()); });
    connect(model, &SimulationVideoViewModel::autoFramesEnabledChanged, this,
            &SimulationVideoWidget::updateAutoFramesPanel);
    connect(model, &SimulationVideoViewModel::framesChanged, this,
            [this] { setFieldText(ui->framesField, m_model->frames()); });
    connect(model, &SimulationVideoViewModel::autoFramesChanged, this,
            [this] { ui->autoFramesField->setText(QString::number(m_model->autoFrames())); });
}

void SimulationVideoWidget::setRenderingTypeEnabled(bool enabled) {
    m_renderingTypeEnabled = enabled;
    ui->renderingTypeComboBox->setVisible(enabled);
    ui->renderingTypeLabel->setVisible(enabled);
    keepSingleImageWhileTypeHidden();
}

// A project loaded with horizontal lenses may still hold an anaglyph type.
void SimulationVideoWidget::keepSingleImageWhileTypeHidden() {
    if (!m_renderingTypeEnabled && m_model)
        m_model->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
}

bool SimulationVideoWidget::validate() {
    if (!m_model)
        return false;
    const QStringList messages = m_model->validate();
    if (messages.isEmpty())
        return true;
    QString text;
    for (const QString& message : messages)
        text += message + QLatin1Char('\n');
    SimpleMessageBox::critical(window(), tr("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void SimulationVideoWidget::generate() {
    if (!m_model || !validate())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->accept();
}

void SimulationVideoWidget::updateView() {
    if (!m_model)
        return;
    EnumComboBox::select(ui->formatComboBox, m_model->format());
    EnumComboBox::select(ui->resolutionComboBox, m_model->resolution());
    ui->backAndForthCheckBox->setChecked(m_model->isBackAndForthEnabled());
    EnumComboBox::select(ui->renderingTypeComboBox, m_model->renderingType());
    ui->noFlipCheckBox->setChecked(m_model->isNoFlippingEnabled());
    updateAutoFramesPanel();
    ui->autoFramesCheckBox->setChecked(m_model->isAutoFramesEnabled());
    setFieldText(ui->framesField, m_model->frames());
    ui->autoFramesField->setText(QString::number(m_model->autoFrames()));
    updateBackAndForthCheckboxAndLabel();
}

void SimulationVideoWidget::updateBackAndForthCheckboxAndLabel() {
    const bool enabled = m_model && playsBackAndForth(m_model->format());
    ui->backAndForthCheckBox->setEnabled(enabled);
    const bool doubled = enabled && ui->backAndForthCheckBox->isChecked();
    ui->multiplierLabel->setText(doubled ? QStringLiteral("x 2") : QStringLiteral("x 1"));
}

void SimulationVideoWidget::updateAutoFramesPanel() {
    const bool automatic = m_model && m_model->isAutoFramesEnabled();
    ui->framesStackedWidget->setCurrentWidget(automatic ? ui->autoFramesPage : ui->framesPage);
}
