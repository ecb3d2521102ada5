/*
 * Checks an order for view names in which runs of digits compare by value and the rest compares
 * without regard to case. Hand-written lists fix the expected order, and every pair in them is
 * compared as well as the sorted whole. Padded and generated names are then held against a plain
 * case-insensitive compare, which the new order must match when digit runs line up. All random
 * input has a fixed seed.
 */
#include "common/viewnameorder.h"

#include "support/qtprinters.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Both ends are included, and a width above 0 pads with zeros: width 3 turns 7 into "007", while
// width 0 leaves "7". The list is empty if first is greater than last.
QStringList sequence(const QString& pattern, int first, int last, int width = 0) {
    QStringList names;
    for (int number = first; number <= last; ++number)
        names << pattern.arg(number, width, 10, QChar('0'));
    return names;
}

// Each list is in the expected order, whatever order it is sorted from.
void expectOrder(const QStringList& expected) {
    for (qsizetype i = 0; i < expected.size(); ++i)
        for (qsizetype j = 0; j < expected.size(); ++j) {
            // Positions serve as the expected result, so each pair is checked both ways round and
            // each name must equal itself.
            const auto order = ViewNameOrder::compare(expected[i], expected[j]);
            EXPECT_EQ(order, i <=> j)
                << expected[i].toStdString() << " against " << expected[j].toStdString();
        }
    QStringList shuffled = expected;
    std::ranges::reverse(shuffled);
    std::ranges::sort(shuffled, ViewNameOrder::lessThan);
    EXPECT_EQ(shuffled, expected);
}

// Today's listing order: QDir's names without regard to case.
QStringList plainOrder(QStringList names) {
    std::ranges::sort(names, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace

TEST(ViewNameOrderTest, NamesInTheOrderPeopleReadThem) {
    const QString longRun = QString(25, QChar('9'));
    // When values tie, the characters decide: 007, 07 and 7 are all seven, and '0' sorts before
    // '7'. The long runs don't fit a 64-bit integer: 25 nines are followed by 1 with 25 zeros,
    // exactly one more.
    const struct {
        const char* what;
        QStringList expected;
    } cases[] = {
        {"plain numbers", sequence("%1.png", 1, 12)},
        {"a word before the number",
         {"view-1.jpg", "view-2.jpg", "view-9.jpg", "view-10.jpg", "view-11.jpg"}},
        {"mixed case", {"cam1.tif", "CAM2.tif", "Frame1.png", "frame2.png", "FRAME3.png", "frame10.png"}},
        {"leading zeros set aside, then the plain order", {"6.png", "007.png", "07.png", "7.png", "8.png"}},
        {"runs longer than any integer",
         {"f" + longRun + ".png", "f1" + QString(25, QChar('0')) + ".png",
          "f1" + QString(24, QChar('0')) + "1.png", "f" + QString(30, QChar('0')) + "2" + longRun + ".png",
          "f2" + longRun + ".png"}},
        {"digits inside a name",
         {"a2b9.png", "a2b10.png", "a10b1.png", "a10b02.png", "a10b2.png", "a10c.png"}},
        {"a number against other characters",
         {"a-1.png", "a.png", "a1.png", "a1a.png", "a2.png", "a10.png", "a_1.png", "ab.png"}},
        {"non-ASCII letters, by code, not by locale",
         {"z1.png", "Ärger.png", "éte.png", "été2.png", "ÉTÉ10.png", "σ1.png", "Σ2.png", "σ10.png",
          "日1.png"}},
        {"other scripts' digits are letters", {"x1.png", "x2.png", "x١٠.png", "x٢.png", "x１.png"}},
        {"names equal but for case",
         {"A.png", "a.png", "IMG_2.JPG", "IMG_2.jpg", "img_2.jpg", "Éa.png", "éa.png"}},
        {"a name before its longer names", {"", "1", "1.png", "1.png.png", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectOrder(c.expected);
    }
}

// A folder of padded names lists exactly as before, whatever its letters, marks and case.
TEST(ViewNameOrderTest, PaddedNamesKeepThePlainOrder) {
    const QStringList padded[] = {
        sequence("%1.png", 0, 120, 3),
        sequence("IMG_%1.JPG", 1, 40, 4) + sequence("img_%1.jpg", 41, 80, 4),
        sequence("scene%1_left.tif", 1, 30, 2) + sequence("scene%1_right.tif", 1, 30, 2),
    };
    for (const QStringList& names : padded) {
        QStringList sorted = names;
        std::ranges::shuffle(sorted, std::mt19937(7));
        std::ranges::sort(sorted, ViewNameOrder::lessThan);
        EXPECT_EQ(sorted, plainOrder(names));
    }

    // Any two names whose runs of digits line up compare as they did, with letters of other cases,
    // marks, and surrogates alone or paired (Deseret letters have cases).
    const QString letters = QStringLiteral("aAbZz_-. éÉßσΣς𐐀𐐨");
    std::mt19937 random(11);
    // Picks one UTF-16 unit, not a whole character, which is how half of a surrogate pair can end
    // up alone in a name.
    const auto pick = [&random](const QString& from) {
        return from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)];
    };
    QStringList names;
    for (int n = 0; n < 300; ++n) {
        QString name;
        // These widths give every name the same shape, such as "ab12c3d456", with digits at
        // positions 2-3, 5 and 7-9. Runs of equal length sort the same by value as by character,
        // so both orders must agree.
        for (const int width : {0, 2, 1, 3}) {
            name += pick(letters);
            for (int digit = 0; digit < width; ++digit)
                name += pick(QStringLiteral("0123456789"));
        }
        names << name;
    }
    for (const QString& a : names)
        for (const QString& b : names) {
            const int plain = QString::compare(a, b, Qt::CaseInsensitive);
            // Names equal but for case are left out: the plain compare calls them equal, while
            // compare() still puts one first.
            if (plain != 0) {
                ASSERT_EQ(ViewNameOrder::compare(a, b), plain <=> 0)
                    << a.toStdString() << " " << b.toStdString();
            }
        }
}

TEST(ViewNameOrderTest, PathsByTheirFileNames) {
    QStringList paths{"/b/10.png", "/a/9.png", "/c/1.png", "/a/1.png"};
    ViewNameOrder::sortPaths(paths);
    // 9 comes before 10 although /b/10.png was first in the list. The two 1.png files tie on name
    // and follow their folders, not their input order.
    EXPECT_EQ(paths, (QStringList{"/a/1.png", "/c/1.png", "/a/9.png", "/b/10.png"}));
}
