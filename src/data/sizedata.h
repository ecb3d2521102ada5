#pragma once

#include <QString>

// A width and a height held as typed numbers (C-locale texts); replaced whole.
class SizeData final {
public:
    SizeData(const QString& width, const QString& height);

    QString width() const { return m_width; }
    QString height() const { return m_height; }

    bool operator==(const SizeData&) const = default;

private:
    QString m_width;
    QString m_height;
};
