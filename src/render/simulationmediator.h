#pragma once

#include <QObject>

// Signal hub of the live simulation: actions emit, the simulation view and the main
// window listen. Shared by pointer; all users live on the GUI thread.
class SimulationMediator final : public QObject {
    Q_OBJECT
public:
    explicit SimulationMediator(QObject* parent = nullptr);

signals:
    void init();
    void create();
    void reset();
    void pause(bool paused);
};
