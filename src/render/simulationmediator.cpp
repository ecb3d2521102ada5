#include "render/simulationmediator.h"

SimulationMediator::SimulationMediator(QObject* parent)
    : QObject(parent) {}

void SimulationMediator::beginPause() {
    if (m_pausingJobs++ == 0)
        emit pause(true);
}

void SimulationMediator::endPause() {
    if (m_pausingJobs == 0)
        return;
    if (--m_pausingJobs == 0)
        emit pause(false);
}
