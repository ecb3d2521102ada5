#include "dialogsfixture.h"

#include "tessaloom/gui/dialogs/optionswidget.h"
#include "tessaloom/gui/dialogs/unitawarelineedit.h"

#include "support/modalhelper.h"
#include "support/qtprinters.h"
#include "support/windowshot.h"

#include "common/gui/darkstyle.h"
#include "common/gui/simpledialog.h"
#include "common/gui/themeutils.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace Options = SessionProperties::Options;
namespace Files = SessionProperties::Files;

namespace {
using Write = std::pair<QString, QVariant>;

template <typename T> T* child(const QWidget& widget, const char* name) {
    auto* found = widget.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString labelText(const QWidget& widget, const char* name) { return child<QLabel>(widget, name)->text(); }

class OptionsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeUtils::setTheme(Light); }
    void TearDown() override { ThemeUtils::setTheme(Light); }

    // Builds the widget and returns what it wrote while loading.
    QList<Write> open() {
        QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
        widget = std::make_unique<OptionsWidget>();
        return writes(spy);
    }
    static QList<Write> writes(const QSignalSpy& spy) {
        QList<Write> result;
        for (const QList<QVariant>& call : spy)
            result.append({call.at(0).toString(), call.at(1)});
        return result;
    }
    QVariant stored(const QString& key) const { return SessionSettings::instance()->value(key); }

    TemporarySettings settings;
    std::unique_ptr<OptionsWidget> widget;
};
} // namespace

TEST_F(OptionsWidgetTest, DefaultsAreShownAndOpeningWritesNothing) {
    EXPECT_TRUE(open().isEmpty());

    const OptionsWidget& w = *widget;
    EXPECT_STREQ(w.metaObject()->className(), "OptionsWidget");
    EXPECT_EQ(child<QTabWidget>(w, "tabWidget")->currentWidget()->objectName(), "generalTab");
    EXPECT_EQ(child<QComboBox>(w, "themeComboBox")->currentText(), "Light");
    EXPECT_EQ(child<QComboBox>(w, "lengthUnitComboBox")->currentText(), "Inches");
    EXPECT_EQ(child<QLineEdit>(w, "tmpDirField")->text(), stored(Files::SYSTEM_TMP_DIR).toString());
    const struct {
        const char* slider;
        const char* label;
        int value;
    } sliders[] = {
        {"onlineSamplesSlider", "onlineSamplesValueLabel", 40},
        {"offlineSamplesSlider", "offlineSamplesValueLabel", 20},
        {"framesPerDegreeSlider", "framesPerDegreeValueLabel", 2},
        {"depthToolParallaxSlider", "depthToolParallaxValueLabel", 5},
    };
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.slider);
        EXPECT_EQ(child<QSlider>(w, s.slider)->value(), s.value);
        EXPECT_EQ(labelText(w, s.label), QString::number(s.value));
    }
    EXPECT_EQ(child<QComboBox>(w, "bokehQualityComboBox")->currentText(), "High");
    EXPECT_FALSE(child<QCheckBox>(w, "interlacerToKeepHeightCheckBox")->isChecked());
    for (const char* box :
         {"autoLoadInterlacedImageCheckBox", "denoiserEnabledCheckBox", "autoLoadVideoCheckBox"})
        EXPECT_TRUE(child<QCheckBox>(w, box)->isChecked()) << box;
}

// A stored value a control cannot show is shown at the nearest value it can (ties go to the
// lower item) and left stored as it was: only the user's own changes are written.
TEST_F(OptionsWidgetTest, StoredValuesOutsideTheControlsAreShownNearestAndLeftAlone) {
    const struct {
        QString key;
        int stored;
        const char* slider;
        const char* label;
        int shown;
    } sliders[] = {
        {Options::ONLINE_SAMPLES, 250, "onlineSamplesSlider", "onlineSamplesValueLabel", 100},
        {Options::ONLINE_SAMPLES, 3, "onlineSamplesSlider", "onlineSamplesValueLabel", 5},
        {Options::OFFLINE_SAMPLES, 0, "offlineSamplesSlider", "offlineSamplesValueLabel", 5},
        {Options::FRAMES_PER_DEGREE, 9, "framesPerDegreeSlider", "framesPerDegreeValueLabel", 4},
        {Options::DEPTH_TOOL_MAX_PARALLAX, 12, "depthToolParallaxSlider", "depthToolParallaxValueLabel", 12},
        {Options::DEPTH_TOOL_MAX_PARALLAX, -4, "depthToolParallaxSlider", "depthToolParallaxValueLabel", 5},
    };
    for (const auto& c : sliders) {
        SCOPED_TRACE(c.key.toStdString() + " " + std::to_string(c.stored));
        settings.set(c.key, c.stored);
        EXPECT_TRUE(open().isEmpty());
        EXPECT_EQ(child<QSlider>(*widget, c.slider)->value(), c.shown);
        EXPECT_EQ(labelText(*widget, c.label), QString::number(c.shown));
        EXPECT_EQ(stored(c.key).toInt(), c.stored);
    }
    const struct {
        int stored;
        const char* shown;
    } qualities[] = {{1, "Low"},    {2, "Low"},    {0, "Low"},  {-7, "Low"},
                     {3, "Medium"}, {4, "Medium"}, {5, "High"}, {9, "High"}};
    for (const auto& c : qualities) {
        SCOPED_TRACE("bokehQuality " + std::to_string(c.stored));
        settings.set(Options::BOKEH_QUALITY, c.stored);
        EXPECT_TRUE(open().isEmpty());
        EXPECT_EQ(child<QComboBox>(*widget, "bokehQualityComboBox")->currentText(), c.shown);
        EXPECT_EQ(stored(Options::BOKEH_QUALITY).toInt(), c.stored);
    }
    // The user's own choice is written, also when it is the item shown for an odd value.
    settings.set(Options::BOKEH_QUALITY, 2);
    open();
    QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
    QComboBox* bokeh = child<QComboBox>(*widget, "bokehQualityComboBox");
    bokeh->setCurrentIndex(bokeh->findText("High"));
    child<QSlider>(*widget, "onlineSamplesSlider")->setValue(50);
    EXPECT_EQ(writes(spy), (QList<Write>{{Options::BOKEH_QUALITY, 5}, {Options::ONLINE_SAMPLES, 50}}));
}

TEST_F(OptionsWidgetTest, EveryStepOfASliderIsStored) {
    open();
    QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
    QSlider* slider = child<QSlider>(*widget, "framesPerDegreeSlider");
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); // already at 4
    EXPECT_EQ(writes(spy), (QList<Write>{{Options::FRAMES_PER_DEGREE, 3}, {Options::FRAMES_PER_DEGREE, 4}}));
    EXPECT_EQ(labelText(*widget, "framesPerDegreeValueLabel"), "4");
    EXPECT_EQ(stored(Options::FRAMES_PER_DEGREE).toInt(), 4);

    QComboBox* bokeh = child<QComboBox>(*widget, "bokehQualityComboBox");
    bokeh->setCurrentIndex(bokeh->findText("Medium"));
    EXPECT_EQ(stored(Options::BOKEH_QUALITY).toInt(), 3);
}

TEST_F(OptionsWidgetTest, ThemeIsStoredAndAppliedOnlyWhenChosen) {
    settings.set(Options::THEME, "light");
    const QList<Write> written = open();
    for (const Write& w : written)
        EXPECT_NE(w.first, Options::THEME);
    QComboBox* theme = child<QComboBox>(*widget, "themeComboBox");
    EXPECT_EQ(theme->currentIndex(), -1);
    EXPECT_EQ(QIcon::themeName(), "light-style");

    QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
    theme->setCurrentIndex(theme->findText("Dark"));
    EXPECT_EQ(writes(spy), (QList<Write>{{Options::THEME, "Dark"}}));
    EXPECT_EQ(QIcon::themeName(), "dark-style");
    QStyle* style = QApplication::style();
    EXPECT_TRUE(qobject_cast<DarkStyle*>(style) || style->findChild<DarkStyle*>());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));

    theme->setCurrentIndex(theme->findText("Light"));
    EXPECT_EQ(stored(Options::THEME).toString(), "Light");
    EXPECT_EQ(QIcon::themeName(), "light-style");
}

TEST_F(OptionsWidgetTest, LengthUnitIsStoredByName) {
    settings.set(Options::LENGTH_UNIT, "mm");
    const QList<Write> written = open();
    for (const Write& w : written)
        EXPECT_NE(w.first, Options::LENGTH_UNIT);
    QComboBox* unit = child<QComboBox>(*widget, "lengthUnitComboBox");
    EXPECT_EQ(unit->currentText(), "Inches");
    EXPECT_EQ(stored(Options::LENGTH_UNIT).toString(), "mm");

    // A length field open elsewhere follows at once.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UnitAwareLineEdit length;
    length.setValue("10");
    EXPECT_EQ(length.text(), "10");
    QSignalSpy labels(&length, &UnitAwareLineEdit::unitLabelChanged);

    QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
    unit->setCurrentIndex(unit->findText("Centimeters"));
    EXPECT_EQ(length.text(), "25.4");
    EXPECT_EQ(length.value(), "10");
    EXPECT_EQ(labels.count(), 1);
    EXPECT_EQ(length.currentUnitLabel(), "cm");
    unit->setCurrentIndex(unit->findText("Inches"));
    EXPECT_EQ(length.text(), "10");
    EXPECT_EQ(writes(spy), (QList<Write>{{Options::LENGTH_UNIT, "cm"}, {Options::LENGTH_UNIT, "inch"}}));
    QLocale::setDefault(previous);
}

TEST_F(OptionsWidgetTest, ACheckBoxToggledTwiceWritesTwice) {
    const struct {
        const char* box;
        QString key;
    } boxes[] = {
        {"interlacerToKeepHeightCheckBox", Options::INTERLACER_TO_KEEP_HEIGHT},
        {"autoLoadInterlacedImageCheckBox", Options::AUTO_LOAD_INTERLACED_IMAGE},
        {"denoiserEnabledCheckBox", Options::DENOISER_ENABLED},
        {"autoLoadVideoCheckBox", Options::AUTO_LOAD_VIDEO},
    };
    open();
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        QCheckBox* box = child<QCheckBox>(*widget, b.box);
        const bool before = box->isChecked();
        QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
        box->click();
        box->click();
        EXPECT_EQ(writes(spy), (QList<Write>{{b.key, !before}, {b.key, before}}));
    }
}

TEST_F(OptionsWidgetTest, TempDirectoryIsChosenCancelledOrRefused) {
    QTemporaryDir chosen;
    const QString start = stored(Files::SYSTEM_TMP_DIR).toString();
    open();
    QLineEdit* field = child<QLineEdit>(*widget, "tmpDirField");
    QPushButton* button = child<QPushButton>(*widget, "tmpDirButton");
    {
        SCOPED_TRACE("cancelled");
        ModalHelper modal;
        modal.cancel();
        button->click();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(0).title, "Select temp directory");
        EXPECT_EQ(QDir(modal.seen(0).folder), QDir(start));
        EXPECT_EQ(field->text(), start);
        EXPECT_EQ(stored(Files::SYSTEM_TMP_DIR).toString(), start);
    }
    {
        SCOPED_TRACE("unwritable");
        // Not even root may create anything below /proc/sys.
        ModalHelper modal;
        modal.typeFileName("/proc/sys").pressButton("OK");
        button->click();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(modal.seen(1).title, "Error");
        EXPECT_TRUE(modal.seen(1).text.contains("/proc/sys")) << modal.seen(1).text.toStdString();
        EXPECT_EQ(field->text(), start);
        EXPECT_EQ(stored(Files::SYSTEM_TMP_DIR).toString(), start);
    }
    {
        SCOPED_TRACE("chosen");
        QSignalSpy spy(SessionSettings::instance(), &SessionSettings::valueChanged);
        ModalHelper modal;
        modal.typeFileName(chosen.path());
        button->click();
        EXPECT_TRUE(modal.allAnswered());
        EXPECT_EQ(field->text(), chosen.path());
        EXPECT_EQ(writes(spy), (QList<Write>{{Files::SYSTEM_TMP_DIR, chosen.path()}}));
        EXPECT_TRUE(QDir(chosen.path()).isEmpty());
    }
    {
        SCOPED_TRACE("opens on the stored folder");
        ModalHelper modal;
        modal.cancel();
        button->click();
        EXPECT_EQ(QDir(modal.seen(0).folder), QDir(chosen.path()));
    }
}

TEST_F(OptionsWidgetTest, Screenshot) {
    if (!WindowShot::enabled())
        GTEST_SKIP() << WindowShot::skipReason().toStdString();
    for (const auto& [theme, name] : {std::pair{Light, "Light"}, std::pair{Dark, "Dark"}}) {
        settings.set(Options::THEME, name);
        ThemeUtils::setTheme(theme);
        auto* options = new OptionsWidget;
        options->resize(options->sizeHint());
        auto* dialog = new SimpleDialog(options);
        dialog->setWindowTitle("Options");
        auto* tabs = options->findChild<QTabWidget*>("tabWidget");
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            const QString file =
                QString("options-%1-%2").arg(QString(name).toLower(), tabs->widget(page)->objectName());
            EXPECT_FALSE(WindowShot::save(dialog, file).isEmpty());
        }
        dialog->close();
    }
}
