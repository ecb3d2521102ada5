#include "tessaloom/gui/dialogs/quiltwidget.h"

#include "tessaloom/gui/dialogs/intvalidator.h"
#include "tessaloom/gui/dialogs/lineeditcommitter.h"
#include "tessaloom/gui/dialogs/quiltviewmodel.h"
#include "tessaloom/gui/dialogs/quiltviewmodelvalidator.h"
#include "tessaloom/gui/dialogs/validationreport.h"
#include "ui_quiltwidget.h"

#include <QDialog>

namespace {
const QString blockPlaceholder = QStringLiteral("20 - 1200");
constexpr int blockMaximumLength = 10;
} // namespace

QuiltWidget::QuiltWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_QuiltWidget>()) {
    ui->setupUi(this);
    connect(ui->resetButton, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        m_model->reset();
        updateView();
    });
    connect(ui->generateButton, &QPushButton::clicked, this, [this] {
        if (!m_model || !validate())
            return;
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->accept();
    });

    ui->layoutComboBox->clear();
    for (const QuiltLayout* layout : QuiltLayout::list())
        ui->layoutComboBox->addItem(layout->label(), layout->id());
    connect(ui->layoutComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QuiltLayout* layout = QuiltLayout::get(ui->layoutComboBox->itemData(index).toInt());
        if (m_model && layout)
            m_model->setLayout(*layout);
    });

    // The size as typed, out of range or not: the validator reports it at "Generate".
    connect(new LineEditCommitter(ui->blockWidthField), &LineEditCommitter::committed, this, [this] {
        if (m_model)
            m_model->setBlockWidth(ui->blockWidthField->text());
    });
    connect(new LineEditCommitter(ui->blockHeightField), &LineEditCommitter::committed, this, [this] {
        if (m_model)
            m_model->setBlockHeight(ui->blockHeightField->text());
    });
    for (QLineEdit* field : {ui->blockWidthField, ui->blockHeightField}) {
        field->setValidator(new IntValidator(0, 9999, this));
        field->setPlaceholderText(blockPlaceholder);
        field->setMaxLength(blockMaximumLength);
    }
}

QuiltWidget::~QuiltWidget() = default;

void QuiltWidget::setModel(const std::shared_ptr<QuiltViewModel>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    if (!m_model)
        return;
    connect(m_model.get(), &QuiltViewModel::layoutChanged, this, &QuiltWidget::showLayout);
    connect(m_model.get(), &QuiltViewModel::rowsChanged, this, &QuiltWidget::showRows);
    connect(m_model.get(), &QuiltViewModel::colsChanged, this, &QuiltWidget::showCols);
    connect(m_model.get(), &QuiltViewModel::blockWidthChanged, this, &QuiltWidget::showBlockWidth);
    connect(m_model.get(), &QuiltViewModel::blockHeightChanged, this, &QuiltWidget::showBlockHeight);
    m_model->reset();
    updateView();
}

void QuiltWidget::updateView() {
    if (!m_model)
        return;
    showLayout();
    showRows();
    showCols();
    showBlockWidth();
    showBlockHeight();
}

bool QuiltWidget::validate() {
    QuiltViewModelValidator validator(m_model);
    validator.validate();
    return ValidationReport::show(window(), tr("Error"), validator.getErrors());
}

void QuiltWidget::showLayout() {
    ui->layoutComboBox->setCurrentIndex(ui->layoutComboBox->findData(m_model->layout().id()));
}

void QuiltWidget::showRows() { ui->rowsField->setText(QString::number(m_model->rows())); }

void QuiltWidget::showCols() { ui->colsField->setText(QString::number(m_model->cols())); }

void QuiltWidget::showBlockWidth() { ui->blockWidthField->setText(m_model->blockWidth()); }

void QuiltWidget::showBlockHeight() { ui->blockHeightField->setText(m_model->blockHeight()); }
