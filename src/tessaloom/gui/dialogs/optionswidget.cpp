#include "tessaloom/gui/dialogs/optionswidget.h"

#include "ui_optionswidget.h"

#include "common/gui/fileutils.h"
#include "common/gui/simplemessagebox.h"
#include "common/gui/themeutils.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/lengthunitdata.h"

#include <QDir>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <cstdlib>

namespace Options = SessionProperties::Options;
namespace Files = SessionProperties::Files;

namespace {
const QString LightTheme = QStringLiteral("Light");
const QString DarkTheme = QStringLiteral("Dark");

SessionSettings& settings() { return *SessionSettings::instance(); }

// The next start makes its temporary folder inside this one; a folder that
// refuses it would stop the program at start-up.
bool canHoldTemporaryFolders(const QString& folder) {
    const QTemporaryDir probe(QDir(folder).filePath(QStringLiteral("tessaloom-check-XXXXXX")));
    return probe.isValid();
}
} // namespace

// Loading never writes: the controls are loaded with their signals blocked, and
// a stored value a control cannot show is shown at the nearest one it can, but
// stays stored until the user changes the control.
OptionsWidget::OptionsWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::OptionsWidget>()) {
    ui->setupUi(this);
    connectSlider(ui->onlineSamplesSlider, ui->onlineSamplesValueLabel, Options::ONLINE_SAMPLES);
    connectSlider(ui->offlineSamplesSlider, ui->offlineSamplesValueLabel, Options::OFFLINE_SAMPLES);
    connectSlider(ui->depthToolParallaxSlider, ui->depthToolParallaxValueLabel,
                  Options::DEPTH_TOOL_MAX_PARALLAX);
    setUpBokehQuality();
    connectSlider(ui->framesPerDegreeSlider, ui->framesPerDegreeValueLabel, Options::FRAMES_PER_DEGREE);

    loadSlider(ui->onlineSamplesSlider, ui->onlineSamplesValueLabel, Options::ONLINE_SAMPLES);
    loadSlider(ui->offlineSamplesSlider, ui->offlineSamplesValueLabel, Options::OFFLINE_SAMPLES);
    loadSlider(ui->depthToolParallaxSlider, ui->depthToolParallaxValueLabel,
               Options::DEPTH_TOOL_MAX_PARALLAX);
    loadBokehQuality();
    loadSlider(ui->framesPerDegreeSlider, ui->framesPerDegreeValueLabel, Options::FRAMES_PER_DEGREE);

    setUpTheme();
    setUpLengthUnit();
    setUpTmpDir();
    setUpCheckBox(ui->interlacerToKeepHeightCheckBox, Options::INTERLACER_TO_KEEP_HEIGHT);
    setUpCheckBox(ui->denoiserEnabledCheckBox, Options::DENOISER_ENABLED);
    setUpCheckBox(ui->autoLoadInterlacedImageCheckBox, Options::AUTO_LOAD_INTERLACED_IMAGE);
    setUpCheckBox(ui->autoLoadVideoCheckBox, Options::AUTO_LOAD_VIDEO);
    ui->tabWidget->setCurrentWidget(ui->generalTab);
}

OptionsWidget::~OptionsWidget() = default;

void OptionsWidget::connectSlider(QSlider* slider, QLabel* valueLabel, const QString& key) {
    connect(slider, &QSlider::valueChanged, this, [valueLabel, key](int value) {
        valueLabel->setText(QString::number(value));
        settings().setValue(key, value);
    });
}

// The label shows what the slider shows: the stored number pulled into its range.
void OptionsWidget::loadSlider(QSlider* slider, QLabel* valueLabel, const QString& key) {
    const QSignalBlocker blocker(slider);
    slider->setValue(settings().value(key).toInt());
    valueLabel->setText(QString::number(slider->value()));
}

// The item nearest to the stored number; of two as near, the lower.
void OptionsWidget::loadBokehQuality() {
    QComboBox* box = ui->bokehQualityComboBox;
    const int stored = settings().value(Options::BOKEH_QUALITY).toInt();
    int nearest = -1;
    long long nearestDistance = 0;
    for (int index = 0; index < box->count(); ++index) {
        const long long distance = std::llabs(static_cast<long long>(box->itemData(index).toInt()) - stored);
        if (nearest < 0 || distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(nearest);
}

void OptionsWidget::setUpBokehQuality() {
    QComboBox* box = ui->bokehQualityComboBox;
    box->addItem(tr("Low"), 1);
    box->addItem(tr("Medium"), 3);
    box->addItem(tr("High"), 5);
    connect(box, &QComboBox::currentIndexChanged, this,
            [box](int index) { settings().setValue(Options::BOKEH_QUALITY, box->itemData(index).toInt()); });
}

void OptionsWidget::setUpTheme() {
    QComboBox* box = ui->themeComboBox;
    box->addItem(tr("Light"), LightTheme);
    box->addItem(tr("Dark"), DarkTheme);
    box->setCurrentIndex(box->findData(settings().value(Options::THEME).toString()));
    connect(box, &QComboBox::currentIndexChanged, this, [box](int index) {
        const QString theme = box->itemData(index).toString();
        settings().setValue(Options::THEME, theme);
        if (theme == LightTheme)
            ThemeUtils::setTheme(Light);
        else if (theme == DarkTheme)
            ThemeUtils::setTheme(Dark);
    });
}

void OptionsWidget::setUpLengthUnit() {
    QComboBox* box = ui->lengthUnitComboBox;
    box->addItem(tr("Centimeters"), LengthUnitData::CM.id());
    box->addItem(tr("Inches"), LengthUnitData::INCH.id());
    const LengthUnitData unit = LengthUnitData::getByName(settings().value(Options::LENGTH_UNIT).toString());
    box->setCurrentIndex(box->findData(unit.id()));
    connect(box, &QComboBox::currentIndexChanged, this, [box](int index) {
        const LengthUnitData* unit = LengthUnitData::get(box->itemData(index).toInt());
        if (unit)
            settings().setValue(Options::LENGTH_UNIT, unit->name());
    });
}

void OptionsWidget::setUpTmpDir() {
    ui->tmpDirField->setText(settings().value(Files::SYSTEM_TMP_DIR).toString());
    connect(ui->tmpDirButton, &QPushButton::clicked, this, &OptionsWidget::chooseTmpDir);
}

void OptionsWidget::setUpCheckBox(QCheckBox* checkBox, const QString& key) {
    checkBox->setChecked(settings().value(key).toBool());
    connect(checkBox, &QCheckBox::checkStateChanged, this,
            [checkBox, key] { settings().setValue(key, checkBox->isChecked()); });
}

void OptionsWidget::chooseTmpDir() {
    const QString current = settings().value(Files::SYSTEM_TMP_DIR).toString();
    const QString folder = FileUtils::getOpenFolder(this, tr("Select temp directory"), current);
    if (folder.isEmpty())
        return;
    if (!canHoldTemporaryFolders(folder)) {
        SimpleMessageBox::critical(
            this, tr("Error"),
            tr("Cannot write to the folder\n%1\nThe temp directory stays\n%2")
                .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(current)),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    ui->tmpDirField->setText(folder);
    settings().setValue(Files::SYSTEM_TMP_DIR, folder);
}
