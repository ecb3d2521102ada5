#pragma once

#include <QObject>

// Signal hub of the live simulation: actions emit, the simulation view and the main
// window listen. Shared by pointer; all users live on the GUI thread.
class SimulationMediator final : public QObject {
    Q_OBJECT
public:
    explicit SimulationMediator(QObject* parent = nullptr);

    // One pair per background job that needs the renderer's threads: pause(true)
    // goes out when the first job begins, pause(false) when the last one has ended,
    // so overlapping jobs never resume the live render under each other.
    void beginPause();
    void endPause();
    int pausingJobs() const { return m_pausingJobs; }

signals:
    void init();
    void create();
    void reset();
    void pause(bool paused);

private:
    int m_pausingJobs = 0;
};
