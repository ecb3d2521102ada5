#include "common/viewnameorder.h"

#include <QChar>
#include <QFileInfo>

#include <algorithm>

namespace {

bool isAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Case folding unit by unit, as QString::compare(..., Qt::CaseInsensitive) does it: a pair of
// surrogates folds as one code point and keeps its high surrogate. ASCII digits stay as they are.
QString folded(QStringView name) {
    QString result;
    result.reserve(name.size());
    char16_t previous = 0;
    for (const QChar character : name) {
        const char16_t unit = character.unicode();
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(previous))
            result.append(
                QChar(QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(previous, unit)))));
        else
            result.append(QChar(static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}))));
        previous = unit;
    }
    return result;
}

qsizetype digitRunEnd(QStringView text, qsizetype from) {
    while (from < text.size() && isAsciiDigit(text[from].unicode()))
        ++from;
    return from;
}

// Two runs of digits by their values: leading zeros set aside, the longer run is the larger, and
// runs of one length compare digit by digit.
std::strong_ordering compareNumbers(QStringView a, QStringView b) {
    const auto significant = [](QStringView run) {
        qsizetype zeros = 0;
        while (zeros < run.size() && run[zeros] == u'0')
            ++zeros;
        return run.sliced(zeros);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    if (x.size() != y.size())
        return x.size() <=> y.size();
    return x.compare(y) <=> 0;
}

std::strong_ordering compareWithNumbers(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i].unicode()) && isAsciiDigit(b[j].unicode())) {
            const qsizetype aEnd = digitRunEnd(a, i);
            const qsizetype bEnd = digitRunEnd(b, j);
            if (const auto order = compareNumbers(a.sliced(i, aEnd - i), b.sliced(j, bEnd - j)); order != 0)
                return order;
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() <=> b[j].unicode();
        ++i;
        ++j;
    }
    return (a.size() - i) <=> (b.size() - j);
}

} // namespace

std::strong_ordering ViewNameOrder::compare(QStringView a, QStringView b) {
    if (const auto order = compareWithNumbers(folded(a), folded(b)); order != 0)
        return order;
    if (const int order = a.compare(b, Qt::CaseInsensitive); order != 0)
        return order <=> 0;
    return a.compare(b, Qt::CaseSensitive) <=> 0;
}

void ViewNameOrder::sortPaths(QStringList& paths) {
    std::ranges::sort(paths, [](const QString& a, const QString& b) {
        if (const auto order = compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()); order != 0)
            return order < 0;
        return a < b;
    });
}
