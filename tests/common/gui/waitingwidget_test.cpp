/*
 * Checks the two progress widgets: reports sent through a StatusController must move the matching
 * bar, and the cancel button must interrupt the controllers. Single and Double adapt the widgets
 * to the Bars interface, and a bool parameter picks one, so the TEST_P cases run against both.
 * Those tests mostly give the widget new controllers, send reports or click cancel, and then read
 * the child widgets by object name. The two plain tests at the end cover behaviour of
 * WaitingWidget alone.
 */
#include "common/gui/advancedwaitingwidget.h"
#include "common/gui/waitingwidget.h"

#include "common/statusbuilder.h"
#include "common/statuscontroller.h"
#include "support/qtprinters.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The value is not limited to 100 here, which lets a test send 150.
Status report(const QString& message, std::uint8_t value, Status::State state = Status::Running) {
    Status status;
    status.setMessage(message);
    status.setValue(value);
    status.setState(state);
    return status;
}

// The two widgets behind one face, so that one table covers both.
struct Bars {
    // Needed because the fixture deletes the adapter through a pointer to Bars.
    virtual ~Bars() = default;
    virtual QWidget* widget() = 0;
    virtual QList<QProgressBar*> bars() = 0;
    virtual QList<std::shared_ptr<StatusController>> controllers() = 0;
    // Takes one controller per bar. The lists of bars, controllers and given controllers share one
    // order, so index i means the same bar in all three.
    virtual void give(const QList<std::shared_ptr<StatusController>>& controllers) = 0;
    // Null if the form's button is renamed.
    QPushButton* cancel() { return widget()->findChild<QPushButton*>("pushButton"); }
};

struct Single final : Bars {
    WaitingWidget w;
    QWidget* widget() override { return &w; }
    QList<QProgressBar*> bars() override { return {w.findChild<QProgressBar*>("progressBar")}; }
    QList<std::shared_ptr<StatusController>> controllers() override { return {w.getStatusController()}; }
    void give(const QList<std::shared_ptr<StatusController>>& c) override { w.setStatusController(c[0]); }
};

struct Double final : Bars {
    AdvancedWaitingWidget w;
    QWidget* widget() override { return &w; }
    QList<QProgressBar*> bars() override {
        return {w.findChild<QProgressBar*>("primaryProgressBar"),
                w.findChild<QProgressBar*>("secondaryProgressBar")};
    }
    QList<std::shared_ptr<StatusController>> controllers() override {
        return {w.getPrimaryStatusController(), w.getSecondaryStatusController()};
    }
    void give(const QList<std::shared_ptr<StatusController>>& c) override {
        // The primary controller comes first, as in bars() and controllers().
        w.setPrimaryStatusController(c[0]);
        w.setSecondaryStatusController(c[1]);
    }
};

QList<std::shared_ptr<StatusController>> freshControllers(qsizetype count) {
    QList<std::shared_ptr<StatusController>> list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(std::make_shared<StatusController>());
    return list;
}

class WaitingWidgetsTest : public ::testing::TestWithParam<bool> {
protected:
    WaitingWidgetsTest() {
        // GoogleTest builds a new fixture for each test, so no widget carries state from one test
        // to the next.
        if (GetParam())
            m_bars = std::make_unique<Double>();
        else
            m_bars = std::make_unique<Single>();
    }
    std::unique_ptr<Bars> m_bars;
};

std::string widgetName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "AdvancedWaitingWidget" : "WaitingWidget";
}

} // namespace

// Bool() supplies false and true, and widgetName turns them into readable test name endings.
INSTANTIATE_TEST_SUITE_P(Both, WaitingWidgetsTest, ::testing::Bool(), widgetName);

TEST_P(WaitingWidgetsTest, FormsCarryTheirSizesAndACancelButton) {
    const QSize expected = GetParam() ? QSize(400, 110) : QSize(400, 100);
    EXPECT_EQ(m_bars->widget()->size(), expected);
    EXPECT_EQ(m_bars->widget()->objectName(), GetParam() ? "AdvancedWaitingWidget" : "WaitingWidget");
    ASSERT_NE(m_bars->cancel(), nullptr);
    EXPECT_EQ(m_bars->cancel()->text(), "Cancel");
    EXPECT_TRUE(m_bars->cancel()->isEnabled());
    for (QProgressBar* bar : m_bars->bars()) {
        ASSERT_NE(bar, nullptr);
        // A new QProgressBar stands at -1, so 0 shows that the widget has set it.
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST_P(WaitingWidgetsTest, CancelInterruptsEveryControllerOnceAndDisablesTheButton) {
    const auto controllers = freshControllers(m_bars->bars().size());
    m_bars->give(controllers);
    QList<std::shared_ptr<QSignalSpy>> interrupts;
    for (const auto& c : controllers)
        interrupts.append(std::make_shared<QSignalSpy>(c.get(), &StatusController::interrupted));
    std::unique_ptr<QSignalSpy> cancels;
    // Just WaitingWidget has this signal; for the advanced widget the spy stays null and its check
    // is skipped.
    if (auto* single = dynamic_cast<Single*>(m_bars.get()))
        cancels = std::make_unique<QSignalSpy>(&single->w, &WaitingWidget::cancelRequested);

    QTest::mouseClick(m_bars->cancel(), Qt::LeftButton);
    QTest::mouseClick(m_bars->cancel(), Qt::LeftButton); // disabled now: ignored
    EXPECT_FALSE(m_bars->cancel()->isEnabled());
    for (qsizetype i = 0; i < controllers.size(); ++i) {
        EXPECT_TRUE(controllers[i]->isInterrupted());
        EXPECT_EQ(interrupts[i]->count(), 1);
        EXPECT_EQ(m_bars->controllers()[i], controllers[i]);
    }
    if (cancels) {
        EXPECT_EQ(cancels->count(), 1);
    }
    // The advanced widget has no cancel signal at all: its owners watch the controllers.
    EXPECT_EQ(m_bars->widget()->metaObject()->indexOfSignal("cancelRequested()") >= 0, !GetParam());
}

TEST_P(WaitingWidgetsTest, WithoutAControllerCancelInterruptsTheWidgetsOwn) {
    // No controller has been given yet, so these are the ones the widget made for itself.
    const auto own = m_bars->controllers();
    for (const auto& c : own)
        ASSERT_NE(c, nullptr);
    m_bars->cancel()->click();
    for (const auto& c : m_bars->controllers())
        EXPECT_TRUE(c->isInterrupted());
    for (QProgressBar* bar : m_bars->bars())
        EXPECT_EQ(bar->value(), 0);
}

// A widget told to follow no controller still cancels: the button is disabled, the signal
// told, and nothing is dereferenced.
TEST_P(WaitingWidgetsTest, NoControllerGivenThenCancel) {
    // One null per bar, so that both setters of the advanced widget receive one.
    m_bars->give(QList<std::shared_ptr<StatusController>>(m_bars->bars().size(), nullptr));
    std::unique_ptr<QSignalSpy> cancels;
    if (auto* single = dynamic_cast<Single*>(m_bars.get()))
        cancels = std::make_unique<QSignalSpy>(&single->w, &WaitingWidget::cancelRequested);
    m_bars->cancel()->click();
    EXPECT_FALSE(m_bars->cancel()->isEnabled());
    if (cancels) {
        EXPECT_EQ(cancels->count(), 1);
    }
    if (auto* single = dynamic_cast<Single*>(m_bars.get())) {
        // reset() must cope with the null controller as well.
        single->w.reset();
        EXPECT_TRUE(m_bars->cancel()->isEnabled());
    }
}

TEST_P(WaitingWidgetsTest, ReportsSetMessageAndValueOfTheirOwnBar) {
    const auto controllers = freshControllers(m_bars->bars().size());
    m_bars->give(controllers);
    // The rows run in order on one widget, and the last depends on the one before: 150 is above
    // the maximum, so the bar keeps 55 while its format still changes. In a format %p is the
    // percentage, %v the value and %m the maximum, so 25 with "%v of %m" reads "25 of 100".
    const struct {
        QString message;
        std::uint8_t value;
        QString shownText; // what the bar paints
        int shownValue;
    } cases[] = {
        {"Loading views", 40, "Loading views", 40},
        {"Interlacing %p%", 70, "Interlacing 70%", 70},
        {"%v of %m", 25, "25 of 100", 25},
        {"", 55, "", 55},
        {"Too far", 150, "Too far", 55}, // out of range: the value stays
    };
    for (const auto& c : cases) {
        for (qsizetype i = 0; i < controllers.size(); ++i) {
            controllers[i]->setStatus(report(c.message, c.value));
            QProgressBar* bar = m_bars->bars()[i];
            EXPECT_EQ(bar->minimum(), 0);
            EXPECT_EQ(bar->maximum(), 100);
            EXPECT_EQ(bar->format(), c.message);
            EXPECT_EQ(bar->value(), c.shownValue) << c.message.toStdString();
            EXPECT_EQ(bar->text(), c.shownText);
        }
    }
    // With two bars, a report to the second must leave the first at its last text.
    if (controllers.size() == 2) {
        controllers[1]->setStatus(report("Frame 3", 30));
        EXPECT_EQ(m_bars->bars()[0]->format(), "Too far");
        EXPECT_EQ(m_bars->bars()[1]->value(), 30);
    }
}

TEST_P(WaitingWidgetsTest, ReportsFromAPoolThreadArriveQueuedOnTheGuiThread) {
    const auto controllers = freshControllers(m_bars->bars().size());
    m_bars->give(controllers);
    QList<QProgressBar*> bars = m_bars->bars();
    QThreadPool pool;
    // The lambda copies the list, so the controllers stay alive for as long as the pool thread
    // uses them.
    pool.start([controllers] {
        for (const auto& c : controllers)
            c->setStatus(report("From the pool", 64));
    });
    // Blocks the GUI thread without running its event loop. The reports have been sent by now but
    // not delivered, which is why the bars still read 0; qWaitFor below runs the loop and lets
    // them arrive.
    pool.waitForDone();
    for (QProgressBar* bar : bars)
        EXPECT_EQ(bar->value(), 0); // nothing shown before the GUI thread runs its queue
    for (QProgressBar* bar : bars)
        EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == 64; }));
    EXPECT_EQ(bars[0]->format(), "From the pool");
}

TEST_P(WaitingWidgetsTest, AReportsStateNeverClosesOrChangesTheWidget) {
    const auto controllers = freshControllers(m_bars->bars().size());
    m_bars->give(controllers);
    m_bars->widget()->show();
    // Message and value stay the same, so the state is all that differs from round to round.
    for (const Status::State state :
         {Status::Completed, Status::Interrupted, Status::Failed, Status::Running}) {
        for (const auto& c : controllers)
            c->setStatus(report("Step", 50, state));
        // Lets anything queued by the report take effect, such as a delayed close, before the
        // checks.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_bars->widget()->isVisible());
        EXPECT_TRUE(m_bars->cancel()->isEnabled());
    }
}

TEST(WaitingWidgetTest, ResetEnablesCancelShowsZeroAndClearsTheInterrupt) {
    WaitingWidget widget;
    const auto controller = std::make_shared<StatusController>();
    widget.setStatusController(controller);
    controller->setStatus(report("Halfway", 50));
    widget.onCancelButtonPressed();
    // Without a real interrupt here, the last check would pass even if reset() cleared nothing.
    ASSERT_TRUE(controller->isInterrupted());
    widget.reset();
    auto* button = widget.findChild<QPushButton*>("pushButton");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(widget.findChild<QProgressBar*>("progressBar")->value(), 0);
    // The flag is cleared on the shared controller itself, so others holding it see the change
    // too.
    EXPECT_FALSE(controller->isInterrupted());
}

TEST(WaitingWidgetTest, AnEarlierControllerStillFeedsTheBarButCancelGoesToTheLatest) {
    WaitingWidget widget;
    const auto first = std::make_shared<StatusController>();
    const auto second = std::make_shared<StatusController>();
    // The second call replaces the target of cancel but leaves the first controller's connection
    // to the bar in place. A report of 20 from the first therefore still shows, while cancel
    // reaches the second alone.
    widget.setStatusController(first);
    widget.setStatusController(second);
    first->setStatus(report("First", 20));
    EXPECT_EQ(widget.findChild<QProgressBar*>("progressBar")->value(), 20);
    widget.onCancelButtonPressed();
    EXPECT_FALSE(first->isInterrupted());
    EXPECT_TRUE(second->isInterrupted());
}
