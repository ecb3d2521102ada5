/*
 * Carries a report as independent fields that the setters fill one by one; none of them adjusts
 * another, so the state and the interrupted flag can disagree, and isTerminal() looks at the state
 * alone.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// One progress report of a job: a small value copied freely across threads.
class Status {
public:
    enum State : std::int32_t { Initial = 0, Running = 1, Completed = 2, Interrupted = 3, Failed = 4 };

    void setMessage(const QString& message) { m_message = message; }
    QString getMessage() const { return m_message; }
    void setDescription(const QString& description) { m_description = description; }
    QString getDescription() const { return m_description; }
    // Holds 0 to 255 without a range check; an int of 256 converts to 0.
    void setValue(std::uint8_t value) { m_value = value; }
    std::uint8_t getValue() const { return m_value; }
    void setInterruptible(bool interruptible) { m_interruptible = interruptible; }
    bool isInterruptible() const { return m_interruptible; }
    void setIndeterminate(bool indeterminate) { m_indeterminate = indeterminate; }
    bool isIndeterminate() const { return m_indeterminate; }
    void setInterrupted(bool interrupted) { m_interrupted = interrupted; }
    bool isInterrupted() const { return m_interrupted; }
    void setState(const State& state) { m_state = state; }
    State getState() const { return m_state; }

    // Completed, Interrupted and Failed end a job's run of reports.
    bool isTerminal() const { return m_state == Completed || m_state == Interrupted || m_state == Failed; }

    // Compares all seven fields, so reports that differ only in their description are unequal.
    bool operator==(const Status&) const = default;

private:
    QString m_message;
    QString m_description;
    std::uint8_t m_value = 0;
    bool m_interruptible = false;
    // Starts true, and setValue(40) alone leaves it so; a caller showing a value must also call
    // setIndeterminate(false).
    bool m_indeterminate = true;
    bool m_interrupted = false;
    State m_state = Initial;
};

Q_DECLARE_METATYPE(Status)
