#pragma once

#include <QString>

// A point held as two typed numbers (C-locale texts).
class Position2DData final {
public:
    Position2DData();
    Position2DData(const QString& x, const QString& y);

    QString x() const { return m_x; }
    QString y() const { return m_y; }
    void setX(const QString& x) { m_x = x; }
    void setY(const QString& y) { m_y = y; }

    bool operator==(const Position2DData&) const = default;

private:
    QString m_x;
    QString m_y;
};
