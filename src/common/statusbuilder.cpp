/*
 * Assembles a Status in a chain: builder() gives the caller ownership, each setter writes into the
 * one held Status and returns the same object, and build() copies it out.
 */
#include "common/statusbuilder.h"

std::unique_ptr<StatusBuilder> StatusBuilder::builder() {
    return std::unique_ptr<StatusBuilder>(new StatusBuilder());
}

// The returned pointer owns nothing; it is valid only while the unique_ptr from builder() lives.
StatusBuilder* StatusBuilder::setMessage(const QString& message) {
    m_status.setMessage(message);
    return this;
}

StatusBuilder* StatusBuilder::setDescription(const QString& description) {
    m_status.setDescription(description);
    return this;
}

StatusBuilder* StatusBuilder::setInterruptible(bool interruptible) {
    m_status.setInterruptible(interruptible);
    return this;
}

StatusBuilder* StatusBuilder::setValue(std::uint8_t value) {
    m_status.setValue(value);
    return this;
}

StatusBuilder* StatusBuilder::setIndeterminate(bool indeterminate) {
    m_status.setIndeterminate(indeterminate);
    return this;
}

StatusBuilder* StatusBuilder::setInterrupted(bool interrupted) {
    m_status.setInterrupted(interrupted);
    return this;
}

StatusBuilder* StatusBuilder::setState(Status::State state) {
    m_status.setState(state);
    return this;
}

// Later setter calls leave this copy unchanged.
Status StatusBuilder::build() const { return m_status; }
