#pragma once

// Range of pixels start .. start + length - 1 along one axis.
template <typename T>
class Interval {
public:
    Interval() = default;
    Interval(T start, T length)
        : m_start(start)
        , m_length(length) {}
    Interval(const Interval&) = default;
    Interval& operator=(const Interval&) = default;
    virtual ~Interval() = default;

    T getStart() const { return m_start; }
    T getLength() const { return m_length; }

    bool operator==(const Interval& other) const {
        return m_start == other.m_start && m_length == other.m_length;
    }

private:
    T m_start{};
    T m_length{};
};
