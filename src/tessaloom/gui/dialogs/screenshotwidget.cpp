#include "tessaloom/gui/dialogs/screenshotwidget.h"

#include "ui_screenshotwidget.h"

#include "tessaloom/gui/dialogs/enumcombobox.h"
#include "tessaloom/gui/dialogs/intvalidator.h"

#include "common/gui/simplemessagebox.h"
#include "data/screenshotdata.h"
#include "data/screenshotdatavalidator.h"

#include <QDialog>

namespace {
// The fields take more than the check allows, so that the check can say why.
constexpr int MinTypedSize = 0;
constexpr int MaxTypedSize = 9999;
constexpr int MaxSizeLength = 10;

// Setting the same text again would move the cursor while the user types.
void setFieldText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}
} // namespace

ScreenshotWidget::ScreenshotWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ScreenshotWidget>()) {
    ui->setupUi(this);
    connect(ui->generateButton, &QPushButton::clicked, this, &ScreenshotWidget::generate);
    setUpSizeField(ui->widthField);
    connect(ui->widthField, &QLineEdit::editingFinished, this, &ScreenshotWidget::commitWidth);
    setUpSizeField(ui->heightField);
    connect(ui->heightField, &QLineEdit::editingFinished, this, &ScreenshotWidget::commitHeight);
    EnumComboBox::fill<ImageRenderingType>(ui->renderingTypeComboBox);
    connect(ui->renderingTypeComboBox, &QComboBox::currentIndexChanged, this, [this] {
        const auto* type = EnumComboBox::current<ImageRenderingType>(ui->renderingTypeComboBox);
        if (type && m_model)
            m_model->setRenderingType(*type);
    });
}

ScreenshotWidget::~ScreenshotWidget() = default;

void ScreenshotWidget::setUpSizeField(QLineEdit* field) {
    field->setValidator(new IntValidator(MinTypedSize, MaxTypedSize, this));
    field->setPlaceholderText(QStringLiteral("1 - 4000"));
    field->setMaxLength(MaxSizeLength);
}

// Each field replaces only its own side; the other keeps the stored text.
void ScreenshotWidget::commitWidth() {
    if (m_model)
        m_model->setSize(SizeData(ui->widthField->text(), m_model->size().height()));
}

void ScreenshotWidget::commitHeight() {
    if (m_model)
        m_model->setSize(SizeData(m_model->size().width(), ui->heightField->text()));
}

void ScreenshotWidget::setModel(const std::shared_ptr<ScreenshotData>& model) {
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (!m_model)
        return;
    connect(m_model.get(), &ScreenshotData::sizeChanged, this, [this] {
        setFieldText(ui->widthField, m_model->size().width());
        setFieldText(ui->heightField, m_model->size().height());
    });
    connect(m_model.get(), &ScreenshotData::renderingTypeChanged, this, [this] {
        EnumComboBox::select(ui->renderingTypeComboBox, m_model->renderingType());
        updateView();
    });
    keepSingleImageWhileTypeHidden();
    updateView();
}

void ScreenshotWidget::setRenderingTypeEnabled(bool enabled) {
    m_renderingTypeEnabled = enabled;
    ui->renderingTypeComboBox->setVisible(enabled);
    ui->renderingTypeLabel->setVisible(enabled);
    keepSingleImageWhileTypeHidden();
}

// A project loaded with horizontal lenses may still hold an anaglyph type.
void ScreenshotWidget::keepSingleImageWhileTypeHidden() {
    if (!m_renderingTypeEnabled && m_model)
        m_model->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
}

bool ScreenshotWidget::validate() {
    QStringList messages;
    {
        ScreenshotDataValidator validator(m_model);
        validator.validate();
        messages = validator.getErrors().messages;
    }
    if (messages.isEmpty())
        return true;
    QString text;
    for (const QString& message : messages)
        text += message + QLatin1Char('\n');
    SimpleMessageBox::critical(window(), tr("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void ScreenshotWidget::generate() {
    if (!m_model || !validate())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->accept();
}

void ScreenshotWidget::updateView() {
    if (!m_model)
        return;
    setFieldText(ui->widthField, m_model->size().width());
    setFieldText(ui->heightField, m_model->size().height());
    EnumComboBox::select(ui->renderingTypeComboBox, m_model->renderingType());
}
