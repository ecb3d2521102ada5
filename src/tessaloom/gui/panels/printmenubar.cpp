#include "tessaloom/gui/panels/printmenubar.h"

#include "tessaloom/gui/dialogs/dialogfields.h"
#include "tessaloom/gui/dialogs/unitawarelineedit.h"
#include "ui_printmenubar.h"

#include "common/localeutils.h"
#include "data/fieldchecks.h"
#include "data/imagedata.h"
#include "data/lensorientationdata.h"
#include "data/marginspositiondata.h"
#include "data/printdata.h"
#include "data/projectdata.h"

#include <QAction>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr int maximumLength = 10;
constexpr int sliderSteps = 10;

// A recomputed margin as the project stores it: six significant digits, C form.
QString marginText(double margin) { return LocaleUtils::toStandardNumber(QString::number(margin, 'g', 6)); }

template <typename Choice> void fill(QComboBox* box) {
    box->clear();
    for (const Choice* choice : Choice::list())
        box->addItem(choice->label(), choice->id());
}

void selectChoice(QComboBox* box, int id) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(id));
}
} // namespace

PrintMenuBar::PrintMenuBar(QAction* loadImagesAction, QAction* interlaceAction, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_PrintMenuBar>()) {
    ui->setupUi(this);
    using Self = PrintMenuBar;
    const NumberRange resolution{99999, 3, "10", "10353"};
    const NumberRange pitch{9999, 5, "1", "1000"};
    setUpNumberField(ui->horizontalResolutionField, resolution,
                     &Self::horizontalResolutionFieldEditingFinished);
    setUpNumberField(ui->verticalResolutionField, resolution, &Self::verticalResolutionFieldEditingFinished);
    setUpNumberField(ui->opticalPitchField, pitch, &Self::opticalPitchFieldEditingFinished);
    setUpNumberField(ui->mechanicalPitchField, pitch, &Self::mechanicalPitchFieldEditingFinished);
    setUpLengthField(ui->widthField, 0.5, &Self::widthFieldEditingFinished);
    setUpLengthField(ui->heightField, 0.5, &Self::heightFieldEditingFinished);
    connect(ui->rowsField, &QSpinBox::valueChanged, this, &Self::rowsEditingFinished);
    connect(ui->colsField, &QSpinBox::valueChanged, this, &Self::colsEditingFinished);

    loadImagesAction->setParent(this);
    connect(ui->loadImagesButton, &QPushButton::clicked, loadImagesAction, &QAction::trigger);
    interlaceAction->setParent(this);
    ui->interlaceButton->setText(interlaceAction->text());
    connect(ui->interlaceButton, &QPushButton::clicked, interlaceAction, &QAction::trigger);

    connect(ui->sideImagesToBlendField, &QSpinBox::valueChanged, this,
            &Self::sideImagesToBlendEditingFinished);
    connect(ui->autoBlendCheckBox, &QCheckBox::checkStateChanged, this, &Self::storeAutoBlend);
    fillChoices();
    setUpLengthField(ui->marginWidthField, 0, &Self::marginWidthFieldEditingFinished);
    setUpLengthField(ui->marginHeightField, 0, &Self::marginHeightFieldEditingFinished);

    // All length fields follow one setting, so the width field speaks for the four labels.
    for (QLabel* label :
         {ui->widthUnitLabel, ui->heightUnitLabel, ui->marginWidthUnitLabel, ui->marginHeightUnitLabel}) {
        label->setText(ui->widthField->currentUnitLabel());
        connect(ui->widthField, &UnitAwareLineEdit::unitLabelChanged, label, &QLabel::setText);
    }
    connect(ui->transitionSlider, &QSlider::valueChanged, this, &Self::storeTransitionWeight);
}

PrintMenuBar::~PrintMenuBar() = default;

void PrintMenuBar::setUpNumberField(QLineEdit* field, const NumberRange& range,
                                    void (PrintMenuBar::*handler)()) {
    DialogFields::setUpNumber(field, this, 0, range.top, range.decimals, range.placeholderMinimum,
                              range.placeholderMaximum);
    connect(field, &QLineEdit::editingFinished, this, handler);
}

void PrintMenuBar::setUpLengthField(UnitAwareLineEdit* field, double placeholderMinimum,
                                    void (PrintMenuBar::*handler)()) {
    field->setRange(0, 999, 5, placeholderMinimum, 100);
    field->setMaxLength(maximumLength);
    connect(field, &QLineEdit::editingFinished, this, handler);
}

// The boxes are filled before their signals are connected, so construction stores nothing.
void PrintMenuBar::fillChoices() {
    fill<LensOrientationData>(ui->lensOrientationComboBox);
    connect(ui->lensOrientationComboBox, &QComboBox::currentIndexChanged, this,
            &PrintMenuBar::storeLensOrientation);
    fill<MarginsPositionData>(ui->marginsPositionComboBox);
    connect(ui->marginsPositionComboBox, &QComboBox::currentIndexChanged, this,
            &PrintMenuBar::marginsPositionChanged);
}

void PrintMenuBar::setModel(const std::shared_ptr<ProjectData>& project) {
    for (const QMetaObject::Connection& rule : std::as_const(m_refreshRules))
        disconnect(rule);
    m_refreshRules.clear();
    m_project = project;
    if (!m_project)
        return;
    connectRefreshRules();
    updateView();
}

void PrintMenuBar::connectRefreshRules() {
    PrintData* printPart = m_project->print().get();
    ImageData* imagePart = printPart->image().get();
    const auto number = [this](QLineEdit* field, TextGetter getter) {
        return [this, field, getter] { showNumber(field, getter); };
    };
    const auto length = [this](UnitAwareLineEdit* field, TextGetter getter) {
        return [this, field, getter] { showLength(field, getter); };
    };
    using Self = PrintMenuBar;
    m_refreshRules = {
        connect(printPart, &PrintData::opticalPitchChanged, this,
                number(ui->opticalPitchField, &PrintData::opticalPitch)),
        connect(printPart, &PrintData::mechanicalPitchChanged, this,
                number(ui->mechanicalPitchField, &PrintData::mechanicalPitch)),
        connect(printPart, &PrintData::horizontalResolutionChanged, this,
                number(ui->horizontalResolutionField, &PrintData::horizontalResolution)),
        connect(printPart, &PrintData::verticalResolutionChanged, this,
                number(ui->verticalResolutionField, &PrintData::verticalResolution)),
        connect(printPart, &PrintData::widthChanged, this, length(ui->widthField, &PrintData::width)),
        connect(printPart, &PrintData::heightChanged, this, length(ui->heightField, &PrintData::height)),
        connect(imagePart, &ImageData::autoBlendChanged, this, &Self::showAutoBlend),
        connect(printPart, &PrintData::marginWidthChanged, this,
                length(ui->marginWidthField, &PrintData::marginWidth)),
        connect(printPart, &PrintData::marginHeightChanged, this,
                length(ui->marginHeightField, &PrintData::marginHeight)),
        connect(imagePart, &ImageData::transitionCurveWeightChanged, this, &Self::showTransitionWeight),
        connect(printPart, &PrintData::rowsChanged, this, &Self::showRows),
        connect(printPart, &PrintData::colsChanged, this, &Self::showCols),
        connect(imagePart, &ImageData::sideImagesToBlendChanged, this, &Self::showSideImagesToBlend),
    };
}

void PrintMenuBar::updateView() {
    if (!m_project)
        return;
    showNumber(ui->opticalPitchField, &PrintData::opticalPitch);
    showNumber(ui->mechanicalPitchField, &PrintData::mechanicalPitch);
    enableMechanicalPitch();
    showNumber(ui->horizontalResolutionField, &PrintData::horizontalResolution);
    showNumber(ui->verticalResolutionField, &PrintData::verticalResolution);
    showLength(ui->widthField, &PrintData::width);
    showLength(ui->heightField, &PrintData::height);
    showAutoBlend();
    showChoices();
    showLength(ui->marginWidthField, &PrintData::marginWidth);
    showLength(ui->marginHeightField, &PrintData::marginHeight);
    showTransitionWeight();
    showRows();
    showCols();
    showSideImagesToBlend();
}

PrintData& PrintMenuBar::print() const { return *m_project->print(); }

ImageData& PrintMenuBar::image() const { return *m_project->print()->image(); }

// Refresh. Every control that announces a change is blocked while it is set,
// so that showing a project never writes to it: a stored value the control
// cannot show (a weight between two slider steps, 12 rows) stays as it is for
// the validator to report.

void PrintMenuBar::showNumber(QLineEdit* field, TextGetter getter) {
    DialogFields::showNumber(field, (print().*getter)());
}

void PrintMenuBar::showLength(UnitAwareLineEdit* field, TextGetter getter) {
    field->setValue((print().*getter)());
}

void PrintMenuBar::showAutoBlend() {
    const QSignalBlocker blocker(ui->autoBlendCheckBox);
    ui->autoBlendCheckBox->setChecked(image().autoBlend());
}

void PrintMenuBar::showChoices() {
    selectChoice(ui->marginsPositionComboBox, print().marginsPosition().id());
    selectChoice(ui->lensOrientationComboBox, print().lensOrientation().id());
}

void PrintMenuBar::showTransitionWeight() {
    const double weight = FieldChecks::toNumberOrZero(image().transitionCurveWeight());
    const double steps = std::floor(sliderSteps * weight + 0.5);
    // Far out-of-range weights are clamped before the conversion, which would overflow.
    const int position = sliderSteps - static_cast<int>(std::clamp(steps, -1e6, 1e6));
    const QSignalBlocker blocker(ui->transitionSlider);
    ui->transitionSlider->setValue(position);
    ui->transitionValueLabel->setText(QString::number(position));
}

void PrintMenuBar::showRows() {
    const QSignalBlocker blocker(ui->rowsField);
    ui->rowsField->setValue(print().rows());
}

void PrintMenuBar::showCols() {
    {
        const QSignalBlocker blocker(ui->colsField);
        ui->colsField->setValue(print().cols());
    }
    enableMechanicalPitch();
}

void PrintMenuBar::showSideImagesToBlend() {
    const QSignalBlocker blocker(ui->sideImagesToBlendField);
    ui->sideImagesToBlendField->setValue(image().sideImagesToBlend());
}

void PrintMenuBar::enableMechanicalPitch() { ui->mechanicalPitchField->setEnabled(print().cols() > 1); }

// Edits.

void PrintMenuBar::horizontalResolutionFieldEditingFinished() {
    commitNumber(ui->horizontalResolutionField, &PrintData::horizontalResolution,
                 &PrintData::setHorizontalResolution);
}

void PrintMenuBar::verticalResolutionFieldEditingFinished() {
    commitNumber(ui->verticalResolutionField, &PrintData::verticalResolution,
                 &PrintData::setVerticalResolution);
}

void PrintMenuBar::opticalPitchFieldEditingFinished() {
    commitNumber(ui->opticalPitchField, &PrintData::opticalPitch, &PrintData::setOpticalPitch);
}

void PrintMenuBar::mechanicalPitchFieldEditingFinished() {
    commitNumber(ui->mechanicalPitchField, &PrintData::mechanicalPitch, &PrintData::setMechanicalPitch);
}

// Texts holding the locale's group separator are refused ("1.000" is one
// thousand in German but would be stored as 1): the stored value comes back.
void PrintMenuBar::commitNumber(QLineEdit* field, TextGetter getter, TextSetter setter) {
    if (!m_project)
        return;
    const std::optional<QString> typed = LocaleUtils::toCheckedStandardNumber(field->text());
    if (!typed) {
        showNumber(field, getter);
        return;
    }
    if (*typed == (print().*getter)())
        return;
    (print().*setter)(*typed);
    emit print().dataChanged();
}

void PrintMenuBar::widthFieldEditingFinished() {
    commitPageSize(ui->widthField, &PrintData::width, &PrintData::setWidth);
}

void PrintMenuBar::heightFieldEditingFinished() {
    commitPageSize(ui->heightField, &PrintData::height, &PrintData::setHeight);
}

// Either page edit keeps the left/right margin and lets the top/bottom one follow.
void PrintMenuBar::commitPageSize(UnitAwareLineEdit* field, TextGetter getter, TextSetter setter) {
    if (!m_project)
        return;
    const QString typed = field->value();
    if (typed == (print().*getter)())
        return;
    (print().*setter)(typed);
    if (!typed.isEmpty())
        updateHeightsForLockedProportions();
    emit print().dataChanged();
}

void PrintMenuBar::marginWidthFieldEditingFinished() {
    commitMargin(ui->marginWidthField, &PrintData::marginWidth, &PrintData::setMarginWidth, &PrintData::width,
                 &PrintMenuBar::updateHeightsForLockedProportions);
}

void PrintMenuBar::marginHeightFieldEditingFinished() {
    commitMargin(ui->marginHeightField, &PrintData::marginHeight, &PrintData::setMarginHeight,
                 &PrintData::height, &PrintMenuBar::updateWidthsForLockedProportions);
}

// A margin wider than half its page side is refused silently: the field shows
// the stored margin again.
void PrintMenuBar::commitMargin(UnitAwareLineEdit* field, TextGetter getter, TextSetter setter,
                                TextGetter page, void (PrintMenuBar::*lockedProportions)()) {
    if (!m_project)
        return;
    const QString typed = field->value();
    if (typed == (print().*getter)())
        return;
    if (typed.isEmpty() || (print().*page)().isEmpty()) {
        (print().*setter)(typed);
        emit print().layoutChanged();
        return;
    }
    const double margin = FieldChecks::toNumberOrZero(typed);
    const double side = FieldChecks::toNumberOrZero((print().*page)());
    if (2 * margin > side) {
        field->setValue((print().*getter)());
        return;
    }
    (print().*setter)(typed);
    (this->*lockedProportions)();
    emit print().layoutChanged();
}

void PrintMenuBar::marginsPositionChanged() {
    if (!m_project)
        return;
    const int id = ui->marginsPositionComboBox->currentData().toInt();
    if (const MarginsPositionData* position = MarginsPositionData::get(id))
        print().setMarginsPosition(*position);
    if (print().marginsPosition() == MarginsPositionData::INSIDE) {
        if (!print().marginWidth().isEmpty())
            updateHeightsForLockedProportions();
        else if (!print().marginHeight().isEmpty())
            updateWidthsForLockedProportions();
    }
    emit print().layoutChanged();
}

void PrintMenuBar::storeLensOrientation(int index) {
    if (!m_project)
        return;
    if (const LensOrientationData* orientation = LensOrientationData::get(index))
        print().setLensOrientation(*orientation);
}

void PrintMenuBar::rowsEditingFinished() {
    if (m_project && print().rows() != ui->rowsField->value())
        print().setRows(ui->rowsField->value());
}

void PrintMenuBar::colsEditingFinished() {
    if (!m_project || print().cols() == ui->colsField->value())
        return;
    print().setCols(ui->colsField->value());
    enableMechanicalPitch();
}

void PrintMenuBar::sideImagesToBlendEditingFinished() {
    if (m_project && image().sideImagesToBlend() != ui->sideImagesToBlendField->value())
        image().setSideImagesToBlend(ui->sideImagesToBlendField->value());
}

void PrintMenuBar::storeAutoBlend() {
    if (m_project)
        image().setAutoBlend(ui->autoBlendCheckBox->isChecked());
}

// The left end of the slider is the slow transition: weight 1.
void PrintMenuBar::storeTransitionWeight(int position) {
    if (m_project)
        image().setTransitionCurveWeight(
            QString::number(double(sliderSteps - position) / sliderSteps, 'g', 6));
}

// Locked proportions: with inside margins the content keeps the page's shape,
// so one margin follows from the other.

void PrintMenuBar::updateWidthsForLockedProportions() {
    if (print().marginsPosition() != MarginsPositionData::INSIDE || print().marginHeight().isEmpty())
        return;
    const double width = FieldChecks::toNumberOrZero(print().width());
    const double height = FieldChecks::toNumberOrZero(print().height());
    if (!(height > 0 && width > 0))
        return;
    const double marginHeight = FieldChecks::toNumberOrZero(print().marginHeight());
    const double content = (height - 2 * marginHeight) * (width / height);
    print().setMarginWidth(marginText(std::max(0.0, (width - std::max(0.0, content)) / 2)));
}

void PrintMenuBar::updateHeightsForLockedProportions() {
    if (print().marginsPosition() != MarginsPositionData::INSIDE || print().marginWidth().isEmpty())
        return;
    const double width = FieldChecks::toNumberOrZero(print().width());
    const double height = FieldChecks::toNumberOrZero(print().height());
    if (!(height > 0 && width > 0))
        return;
    const double marginWidth = FieldChecks::toNumberOrZero(print().marginWidth());
    const double content = (width - 2 * marginWidth) * (height / width);
    print().setMarginHeight(marginText(std::max(0.0, (height - std::max(0.0, content)) / 2)));
}
