#pragma once

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

// Answers the modal windows a test opens, from a timer, while the code under test blocks in exec().
//
//     ModalHelper modal;                       // lives for the test
//     modal.typeFileName("print")              // 1st modal window: a file dialog
//          .pressButton("Yes");                // 2nd: a message box (button text, "&" ignored)
//     const QString path = FileUtils::getSaveFile(...);
//     EXPECT_TRUE(modal.allAnswered());
//     EXPECT_EQ(modal.seen(1).title, "Confirm Save");
//
// Each queued step answers the next modal window that is shown (a window shown again, such as a
// file dialog run a second time, counts again) and records what it showed in seen(): title, text
// (a message box's text, a file dialog's folder), button texts and, for file dialogs, the folder
// and the name filters. A window still open when its step is done, or one shown when no step is
// left, is closed after the timeout and the test fails; a step whose window never comes fails
// too. So a forgotten box never hangs a test. GUI thread only; one helper at a time.
//
// The GUI test main also calls guardForgottenWindows(): a modal window that stays open while no
// helper exists is closed after 15 s and fails the running test.
class ModalHelper final : public QObject {
    Q_OBJECT
public:
    struct Window {
        QPointer<QWidget> widget;
        QString className;
        QString title;
        QString text;
        QStringList buttons;
        QString folder;
        QStringList nameFilters;
    };
    using Action = std::function<void(QWidget* window)>;

    explicit ModalHelper(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~ModalHelper() override;

    // Clicks the button of that text ("&" ignored) in a message box or any dialog.
    ModalHelper& pressButton(const QString& text);
    // In a file dialog: picks the name filter that starts with filterPrefix (when given), types the
    // name (a relative name is taken in the dialog's folder) and accepts.
    ModalHelper& typeFileName(const QString& name, const QString& filterPrefix = {});
    // In a file dialog: selects several names of the shown folder (space-separated quoted list) and accepts.
    ModalHelper& typeFileNames(const QStringList& names);
    // Rejects the window (Cancel / Escape).
    ModalHelper& cancel();
    // Runs the test's own code on the window; the action must close it.
    ModalHelper& answer(Action action);

    // Windows of that title are neither answered nor counted: the code under test closes them
    // itself, as a progress window that may or may not show before the window a step waits for.
    ModalHelper& leaveAlone(const QString& title);

    bool allAnswered() const;
    const QList<Window>& seen() const { return m_seen; }
    Window seen(qsizetype index) const { return index < m_seen.size() ? m_seen[index] : Window{}; }

    // Clicks the shown button of that text ("&" ignored); fails and closes the window when there is none.
    static void clickButton(QWidget* window, const QString& text);
    // Closes any modal window: done(Rejected) for dialogs, close() otherwise.
    static void closeWindow(QWidget* window);
    // Types the names into a file dialog's name field and accepts, whatever the folder view has
    // loaded or selected so far (the typed names win). For use inside answer().
    static void enterFileNames(QFileDialog* dialog, const QStringList& names);
    // Closes, with a test failure, modal windows left open for the timeout while no helper exists.
    // Returns the guard; deleting it ends the watch.
    static QObject* guardForgottenWindows(std::chrono::milliseconds timeout = std::chrono::seconds(15));

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
    void handle(QWidget* window);
    bool leftAlone(QWidget* window) const;
    static Window describe(QWidget* window);

    std::chrono::milliseconds m_timeout;
    QList<Action> m_steps;
    QList<Window> m_seen;
    QList<QPointer<QWidget>> m_fresh;
    QTimer m_timer;
    qint64 m_waitingSince = 0;
    QStringList m_leftAlone;
    int m_running = 0;
};
