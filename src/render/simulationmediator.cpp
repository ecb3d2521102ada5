#include "render/simulationmediator.h"

SimulationMediator::SimulationMediator(QObject* parent) : QObject(parent) {}
