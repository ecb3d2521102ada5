/*
 * Runs the steps one after another from single-shot timers on the application's event loop, so the
 * program handles its own events between them. Each step gets the Journey itself, through which it
 * triggers actions, takes numbered screenshots or sets a condition that delays the next step.
 * Whatever goes wrong ends in fail(), which ends the process; after the last step has begun,
 * ExitWatchdog also guards the shutdown.
 */
#include "journey/journey.h"
#include "journey/exitwatchdog.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int SettleMilliseconds = 700;
constexpr int WatchdogMilliseconds = 240000;
constexpr std::chrono::seconds EndBound{60};
} // namespace

Journey::Journey(QString outputFolder, QList<Step> steps)
    : m_folder(outputFolder)
    , m_steps(std::move(steps)) {
    m_folder.mkpath(".");
}

// The 240-second limit covers the whole run, not a single step. The number reported is m_next,
// already advanced when a step starts, so 1 means the first step.
void Journey::begin() {
    // A step that never ends fails the journey instead of hanging it.
    QTimer::singleShot(WatchdogMilliseconds, this,
                       [this] { fail(QStringLiteral("stuck at step %1").arg(m_next)); });
    QTimer::singleShot(SettleMilliseconds, this, &Journey::runNext);
}

void Journey::runNext() {
    if (m_hold && !m_hold()) {
        QTimer::singleShot(100, this, &Journey::runNext);
        return;
    }
    // Cleared before the step runs, so a condition the step sets with holdUntil() survives to
    // delay the one after it.
    m_hold = nullptr;
    if (m_next >= m_steps.size())
        return;
    const Step step = m_steps[m_next++];
    if (m_next == m_steps.size()) {
        // Past the last step the timers above may never fire again.
        ExitWatchdog::start(EndBound);
        connect(qApp, &QCoreApplication::aboutToQuit, this,
                [] { ExitWatchdog::reached("closing the application"); });
    }
    step(*this);
    // Scheduled only once the step returns: a step blocked in a modal dialog's own event loop is
    // not overtaken by the next.
    QTimer::singleShot(SettleMilliseconds, this, &Journey::runNext);
}

QString Journey::nextFile(const QString& name) {
    const QString file =
        m_folder.filePath(QStringLiteral("%1-%2.png").arg(++m_shots, 2, 10, QChar('0')).arg(name));
    // Flushed at once, since fail() ends the process without a normal exit and buffered output
    // could be lost.
    std::printf("journey: %s\n", qPrintable(file));
    std::fflush(stdout);
    return file;
}

void Journey::shoot(const QString& name) {
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString file = nextFile(name);
    if (!screen || !screen->grabWindow(0).save(file))
        fail("cannot save " + file);
}

void Journey::shootWithTitle(const QString& name) {
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    QMainWindow* main = window();
    if (!screen || !main || !main->windowHandle())
        return fail("no window to shoot with its title");
    const QPixmap grabbed = screen->grabWindow(0);
    constexpr int BarHeight = 32;
    // The picture is 32 pixels taller than the screen and the grab is drawn below the bar: 1280 x
    // 800 becomes 1280 x 832.
    QImage picture(grabbed.width(), grabbed.height() + BarHeight, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 64));
    QPainter painter(&picture);
    painter.drawPixmap(0, BarHeight, grabbed);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, picture.width(), BarHeight), Qt::AlignCenter, main->windowHandle()->title());
    painter.end();
    const QString file = nextFile(name);
    if (!picture.save(file))
        fail("cannot save " + file);
}

// Call this before opening a window that blocks its caller: the timer keeps polling inside the
// modal event loop, and answer has to close the window from there.
void Journey::whenModalShown(const QString& name, const std::function<void(QWidget*)>& answer) {
    auto* poll = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [this, poll, waited, name, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // Gives up on the 201st empty poll, after about 20 seconds, as 200 * 100 is not yet
            // above 20000.
            if (++*waited * 100 > 20000) {
                poll->deleteLater();
                fail("no window came for " + name);
            }
            return;
        }
        poll->deleteLater();
        // The window gets time to paint before the shot; it must still exist when the delay ends,
        // because answer receives the same pointer.
        QTimer::singleShot(SettleMilliseconds, this, [this, modal, name, answer] {
            shoot(name);
            answer(modal);
        });
    });
    poll->start(100);
}

QMainWindow* Journey::window() const {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget); main && main->isVisible())
            return main;
    return nullptr;
}

void Journey::trigger(const QString& actionName) {
    QMainWindow* main = window();
    QAction* action = main ? main->findChild<QAction*>(actionName) : nullptr;
    if (!action)
        return fail("no action " + actionName);
    action->trigger();
}

// Never returns and unwinds nothing, so it also works from nested event loops; code 3 tells it
// apart from the exit watchdog's 4.
void Journey::fail(const QString& why) {
    std::fprintf(stderr, "journey failed: %s\n", qPrintable(why));
    std::_Exit(3);
}
