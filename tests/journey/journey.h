#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMainWindow;

// Drives the real program from inside its own event loop, one step at a time,
// and saves a picture of the whole screen after each step.
class Journey final : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void(Journey&)>;

    Journey(QString outputFolder, QList<Step> steps);

    void begin();
    // Writes <folder>/NN-name.png of the whole screen.
    void shoot(const QString& name);
    // The same with a title bar drawn above the screen showing the main window's title as the
    // window system is given it (the virtual screen has no window manager to draw one).
    void shootWithTitle(const QString& name);
    // Shoots the next modal window once it is up, then lets the step close it.
    void whenModalShown(const QString& name, const std::function<void(QWidget*)>& answer);
    QMainWindow* window() const;
    void trigger(const QString& actionName);
    void fail(const QString& why);
    // The next step waits until ready() holds (polled), for work that takes its own time.
    void holdUntil(std::function<bool()> ready) { m_hold = std::move(ready); }

private:
    void runNext();
    QString nextFile(const QString& name);

    QDir m_folder;
    QList<Step> m_steps;
    int m_next = 0;
    int m_shots = 0;
    std::function<bool()> m_hold;
};
