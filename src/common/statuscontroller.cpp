/*
 * Passes progress on as a signal and keeps cancellation in an atomic flag, which stays set until
 * reset().
 */
#include "common/statuscontroller.h"

StatusController::StatusController()
    : QObject(nullptr) {
    // Queued connections store the argument by its meta-type, so Status must be registered.
    qRegisterMetaType<Status>("Status");
}

void StatusController::setStatus(const Status& report) { emit status(report); }

void StatusController::interrupt() {
    // Set before the signal, so a slot that runs at once already sees isInterrupted() true.
    m_interrupted.store(true);
    emit interrupted();
}

bool StatusController::isInterrupted() const { return m_interrupted.load(); }

void StatusController::reset() { m_interrupted.store(false); }
