#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <compare>

// The order of view names wherever views are listed: names compare without regard to case, as
// QString::compare does, except that runs of ASCII digits compare by their value, of any length
// ("view-9" before "view-10"). Names equal so far ("7" and "07", "a" and "A") fall back on the
// plain case-insensitive comparison and then on the case-sensitive one, so the order is total and
// the same on every machine and in every locale. Names whose digit runs have the same lengths at
// the same places keep the plain case-insensitive order. Stateless, any thread.
class ViewNameOrder final {
public:
    static std::strong_ordering compare(QStringView a, QStringView b);
    static bool lessThan(QStringView a, QStringView b) { return compare(a, b) < 0; }

    // Orders paths by their file names; paths of the same name by the whole path.
    static void sortPaths(QStringList& paths);
};
