#include "tessaloom/gui/panels/simulationmenubar.h"

#include "tessaloom/actions/simulationproject.h"
#include "tessaloom/gui/dialogs/colorbox.h"
#include "tessaloom/gui/dialogs/unitawarelineedit.h"
#include "tessaloom/gui/window/windowfixture.h"

#include "data/dataserializer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
class DefaultLocale final {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

class SimulationMenuBarTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        makePanel();
    }
    // The fields' validators take the default locale when made.
    void makePanel() {
        load = new QAction("load");
        simulate = new QAction("Simulate");
        panelHolder = std::make_unique<SimulationMenuBar>(load, simulate);
    }
    template <typename T>
    T* child(const char* name) {
        auto* widget = panelHolder->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void commit(const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(field);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QAction* load = nullptr;
    QAction* simulate = nullptr;
    std::unique_ptr<SimulationMenuBar> panelHolder;
};
} // namespace

TEST_F(SimulationMenuBarTest, ButtonsTriggerTheWindowsActions) {
    EXPECT_EQ(load->parent(), panelHolder.get());
    EXPECT_EQ(simulate->parent(), panelHolder.get());
    QSignalSpy loads(load, &QAction::triggered);
    QSignalSpy simulations(simulate, &QAction::triggered);
    child<QPushButton>("loadInterlacedImageButton")->click();
    child<QPushButton>("simulateButton")->click();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(simulations.count(), 1);
    EXPECT_EQ(child<QPushButton>("simulateButton")->text(), "Simulate");
    EXPECT_EQ(child<QPushButton>("loadInterlacedImageButton")->text(), "Load interlaced  image...");
}

// Showing a project changes nothing in it: colours compare as colours.
TEST_F(SimulationMenuBarTest, ShowingAProjectLeavesItSaved) {
    for (const char* colour : {"#FFFFFF", "#ffffff", "white"}) {
        SCOPED_TRACE(colour);
        const std::shared_ptr<ProjectData> project = DataSerializer::createDefaultProject();
        project->simulation()->setBorderColor(colour);
        project->setSaved(true);
        panelHolder->setModel(project);
        EXPECT_TRUE(project->saved());
        EXPECT_EQ(project->simulation()->borderColor(), colour);
        EXPECT_EQ(child<ColorBox>("frameColorPanel")->getColor(), QColor(Qt::white));
    }
}

TEST_F(SimulationMenuBarTest, AngleFollowsTheLocaleAndCommitsOnce) {
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    makePanel();
    SimulationProject simulation;
    simulation.project->simulation()->setAngleOfView("35.5");
    panelHolder->setModel(simulation.project);
    EXPECT_EQ(child<QLineEdit>("angleOfViewField")->text(), "35,5");

    QSignalSpy printChanges(simulation.project->print().get(), &PrintData::dataChanged);
    commit("angleOfViewField", "40,25");
    EXPECT_EQ(simulation.project->simulation()->angleOfView(), "40.25");
    EXPECT_EQ(printChanges.count(), 1);
    QTest::keyClick(child<QLineEdit>("angleOfViewField"), Qt::Key_Return);
    EXPECT_EQ(printChanges.count(), 1);

    commit("interlacingDistanceField", "25,5");
    EXPECT_EQ(simulation.project->simulation()->interlacingDistance(), "25.5");
    EXPECT_EQ(printChanges.count(), 2);
    QTest::keyClick(child<QLineEdit>("interlacingDistanceField"), Qt::Key_Return);
    EXPECT_EQ(printChanges.count(), 2);

    commit("frameField", "0,5");
    EXPECT_EQ(simulation.project->simulation()->borderSize(), "0.5");
    EXPECT_EQ(printChanges.count(), 2);
}

TEST_F(SimulationMenuBarTest, EditsGoIntoTheProjectAndChangesComeBack) {
    SimulationProject simulation;
    panelHolder->setModel(simulation.project);
    SimulationData& data = *simulation.project->simulation();

    child<QCheckBox>("hideRegistreationCheckBox")->click();
    EXPECT_FALSE(data.isRegistrationVisible());
    child<ColorBox>("backgroundColorPanel")->setColor(QColor(Qt::darkBlue));
    EXPECT_EQ(data.backgroundColor(), QColor(Qt::darkBlue).name());

    data.setInterlacingDistance("30");
    EXPECT_EQ(child<QLineEdit>("interlacingDistanceField")->text(), "30");
    data.setBorderColor("#123456");
    EXPECT_EQ(child<ColorBox>("frameColorPanel")->getColor(), QColor("#123456"));
    data.setRegistrationVisible(true);
    EXPECT_FALSE(child<QCheckBox>("hideRegistreationCheckBox")->isChecked());

    // The previous project's changes no longer reach the panel.
    SimulationProject other;
    panelHolder->setModel(other.project);
    data.setInterlacingDistance("44");
    EXPECT_EQ(child<QLineEdit>("interlacingDistanceField")->text(), "20");
}

TEST_F(SimulationMenuBarTest, ImageInfoShowsNameAndSizeOfAReadableImage) {
    SimulationProject simulation;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(simulation.path("small.png")));
    QFile text(simulation.path("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no image");
    text.close();
    panelHolder->resize(400, 300);
    panelHolder->setModel(simulation.project);
    auto* info = child<QLabel>("ImageInfoField");

    const struct {
        QString path;
        bool shown;
        QString text;
    } cases[] = {
        {simulation.path("small.png"), true, "small.png<br>300 x 200"},
        {simulation.path("gone.png"), false, ""},
        {simulation.path("notes.png"), false, ""},
        {simulation.path("print.png"), true, "print.png<br>600 x 450"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        simulation.project->simulation()->setInputImageFileName(c.path);
        EXPECT_EQ(!info->isHidden(), c.shown);
        EXPECT_EQ(info->text(), c.text);
    }
}
