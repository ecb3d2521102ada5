/*
 * Gathers the fields of a Status through setters that return a plain pointer for chaining, then
 * hands it out by value from build(). The unique_ptr from builder() owns the object, so it must
 * live until the chain ends.
 */
#pragma once

#include "common/status.h"

#include <memory>

// Fluent builder of a Status: StatusBuilder::builder()->setMessage(...)->build().
class StatusBuilder {
public:
    static std::unique_ptr<StatusBuilder> builder();

    StatusBuilder* setMessage(const QString& message);
    StatusBuilder* setDescription(const QString& description);
    StatusBuilder* setInterruptible(bool interruptible);
    StatusBuilder* setValue(std::uint8_t value);
    StatusBuilder* setIndeterminate(bool indeterminate);
    StatusBuilder* setInterrupted(bool interrupted);
    StatusBuilder* setState(Status::State state);
    Status build() const;

private:
    StatusBuilder() = default;
    Status m_status;
};
