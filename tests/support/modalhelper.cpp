/*
 * Answers modal windows from a 10 ms timer, which keeps firing inside the nested event loop of a
 * blocking exec(). The event filter notes windows as they are shown; poll() looks for the active
 * modal window among them and passes it to handle(), which records it and runs the next step. The
 * public step methods only queue lambdas through answer(). m_waitingSince is the clock they share:
 * progress restarts it, and when it runs out poll() closes the open window or drops the steps
 * still waiting.
 */
#include "support/modalhelper.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// Counts the helpers alive, so that the guard for forgotten windows stands back while one is in
// charge.
int liveHelpers = 0;

// Applied to both sides of a comparison, so "&No" and "No" are the same button.
QString plain(QString text) { return text.remove('&'); }

QAbstractButton* findButton(QWidget* window, const QString& text) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && plain(button->text()) == plain(text))
            return button;
    return nullptr;
}

} // namespace

ModalHelper::ModalHelper(std::chrono::milliseconds timeout)
    : m_timeout(timeout) {
    ++liveHelpers;
    // The filter sits on the application because the windows to watch do not exist yet.
    qApp->installEventFilter(this);
    m_waitingSince = now();
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalHelper::poll);
    m_timer.start();
}

ModalHelper::~ModalHelper() {
    --liveHelpers;
    qApp->removeEventFilter(this);
    EXPECT_TRUE(m_steps.isEmpty()) << m_steps.size() << " modal window(s) expected but never shown";
}

ModalHelper& ModalHelper::pressButton(const QString& text) {
    // The text is captured by value, since the step runs long after this call has returned.
    return answer([text](QWidget* window) { clickButton(window, text); });
}

void ModalHelper::clickButton(QWidget* window, const QString& text) {
    if (QAbstractButton* button = findButton(window, text)) {
        button->click();
        return;
    }
    ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in \"" << window->windowTitle().toStdString()
                  << "\"";
    // Without this the code under test would stay blocked until the timeout, which would add a
    // second failure.
    closeWindow(window);
}

ModalHelper& ModalHelper::typeFileName(const QString& name, const QString& filterPrefix) {
    return answer([name, filterPrefix](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (!dialog) {
            ADD_FAILURE() << "expected a file dialog, got \"" << window->windowTitle().toStdString() << "\"";
            closeWindow(window);
            return;
        }
        if (!filterPrefix.isEmpty()) {
            // As the user does: pick the entry in the type box, which announces filterSelected.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            // A missing type box and a missing filter both give -1 and share one failure. "JPEG"
            // finds "JPEG (*.jpg)".
            const int index = types ? types->findText(filterPrefix, Qt::MatchStartsWith) : -1;
            if (index < 0) {
                ADD_FAILURE() << "no name filter starting with \"" << filterPrefix.toStdString() << "\"";
                closeWindow(window);
                return;
            }
            // Setting the index does not emit the activated signals, which Qt keeps for a choice
            // by the user, so they are emitted by hand.
            types->setCurrentIndex(index);
            emit types->activated(index);
            emit types->textActivated(types->itemText(index));
        }
        enterFileNames(dialog, {name});
    });
}

ModalHelper& ModalHelper::typeFileNames(const QStringList& names) {
    return answer([names](QWidget* window) {
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
            enterFileNames(dialog, names);
            return;
        }
        ADD_FAILURE() << "expected a file dialog, got \"" << window->windowTitle().toStdString() << "\"";
        closeWindow(window);
    });
}

void ModalHelper::enterFileNames(QFileDialog* dialog, const QStringList& names) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        ADD_FAILURE() << "file dialog without a name field";
        closeWindow(dialog);
        return;
    }
    // The dialog prefers what its view selected (typing selects the names the view has loaded yet)
    // to what was typed: clear the selection and type without the dialog's auto-completion.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    QString text = names.value(0);
    // A single name is typed bare. Several are each quoted and joined by spaces, as in "a.png"
    // "b.png".
    if (names.size() > 1) {
        QStringList quoted;
        for (const QString& name : names)
            quoted.append('"' + name + '"');
        text = quoted.join(' ');
    }
    {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
    // The cast is needed because accept() is protected in QFileDialog but public in QDialog; the
    // call is virtual, so the file dialog's own version runs.
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks and takes the typed names
}

ModalHelper& ModalHelper::cancel() {
    return answer([](QWidget* window) { closeWindow(window); });
}

ModalHelper& ModalHelper::answer(Action action) {
    m_steps.append(std::move(action));
    return *this;
}

// A step leaves the list before it runs, so an empty list alone would report success while the
// last step is still at work.
bool ModalHelper::allAnswered() const { return m_steps.isEmpty() && m_running == 0; }

ModalHelper& ModalHelper::leaveAlone(const QString& title) {
    m_leftAlone.append(title);
    return *this;
}

void ModalHelper::closeWindow(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(QDialog::Rejected);
    else
        window->close();
}

QObject* ModalHelper::guardForgottenWindows(std::chrono::milliseconds timeout) {
    auto* timer = new QTimer(qApp);
    // Shared pointers let the lambda remember the window and its start time from one tick to the
    // next, as its own captures are constant.
    auto watched = std::make_shared<QPointer<QWidget>>();
    auto since = std::make_shared<qint64>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timeout, watched, since] {
        QWidget* modal = QApplication::activeModalWidget();
        // Forgetting the window here means that it must stay open for the whole timeout again once
        // the last helper is gone.
        if (liveHelpers > 0 || !modal || !modal->isVisible()) {
            *watched = nullptr;
            return;
        }
        if (modal != *watched) {
            *watched = modal;
            *since = now();
            return;
        }
        if (now() - *since < timeout.count())
            return;
        ADD_FAILURE() << "modal window \"" << modal->windowTitle().toStdString()
                      << "\" opened with no ModalHelper to answer it: closed";
        *watched = nullptr;
        closeWindow(modal);
    });
    timer->start(250);
    return timer;
}

bool ModalHelper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A window leaves this list when poll() takes it up, so showing the same dialog again puts
        // it back and it counts as a new window.
        if (widget->isWindow() && !m_fresh.contains(widget))
            m_fresh.append(widget);
    }
    // False lets the event go on to its widget.
    return false;
}

void ModalHelper::poll() {
    // Windows destroyed since the last poll have become null pointers.
    m_fresh.removeAll(nullptr);
    QWidget* modal = QApplication::activeModalWidget();
    // The clock restarts as long as such a window is active, so the next step's timeout counts
    // from its closing.
    if (modal && leftAlone(modal)) {
        m_fresh.removeAll(modal);
        m_waitingSince = now();
        return;
    }
    if (modal && modal->isVisible() && m_fresh.contains(modal)) {
        m_fresh.removeAll(modal);
        if (!m_steps.isEmpty()) {
            handle(modal);
            return;
        }
        // Not expected: it is closed after the timeout below.
        m_seen.append(describe(modal));
        // Gives the unexpected window the full timeout before it is closed.
        m_waitingSince = now();
        return;
    }
    if (now() - m_waitingSince < m_timeout.count())
        return;
    if (modal && modal->isVisible()) {
        ADD_FAILURE() << "modal window \"" << modal->windowTitle().toStdString()
                      << "\" left open: closed after the timeout";
        closeWindow(modal);
    } else if (!m_steps.isEmpty()) {
        ADD_FAILURE() << "no modal window shown within " << m_timeout.count() << " ms";
        // Cleared so that the destructor does not report the same steps again.
        m_steps.clear();
    }
    // Also reached with no window open and no step queued, where nothing is wrong and the wait
    // just begins anew.
    m_waitingSince = now();
}

// The step runs from a timer of its own, so that polling goes on meanwhile: a
// window the step itself opens gets the next step, or is closed after the timeout.
void ModalHelper::handle(QWidget* window) {
    // Recorded before the step runs, because the step normally closes the window and may destroy
    // it.
    m_seen.append(describe(window));
    ++m_running;
    // takeFirst() runs now, when the lambda is made, so a window opened by this step finds the
    // following step at the head of the list. The QPointer covers a window destroyed before the
    // timer fires, and the context object cancels the call if the helper goes first.
    QTimer::singleShot(0, this, [this, step = m_steps.takeFirst(), window = QPointer<QWidget>(window)] {
        if (window)
            step(window);
        else
            ADD_FAILURE() << "modal window closed before it was answered";
        m_waitingSince = now();
        --m_running;
    });
    m_waitingSince = now();
}

// The whole title must match: "Working" does not cover "Working on it".
bool ModalHelper::leftAlone(QWidget* window) const { return m_leftAlone.contains(window->windowTitle()); }

ModalHelper::Window ModalHelper::describe(QWidget* window) {
    // Copies the texts as they are now, so that they can be read after the window is gone; only
    // the widget pointer turns null then.
    Window seen;
    seen.widget = window;
    seen.className = QString::fromLatin1(window->metaObject()->className());
    seen.title = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        seen.text = box->text();
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(plain(button->text()));
    } else if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        seen.folder = dialog->directory().absolutePath();
        seen.text = seen.folder;
        seen.nameFilters = dialog->nameFilters();
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* button : box->buttons())
                seen.buttons.append(plain(button->text()));
    } else {
        // Other windows may hold several button boxes or none, so the buttons of each are
        // collected in turn.
        for (auto* box : window->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* button : box->buttons())
                seen.buttons.append(plain(button->text()));
    }
    return seen;
}
