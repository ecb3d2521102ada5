/*
 * Exercises the Enum base through two small enumerations whose static values register themselves
 * as they are constructed, in a list by definition order and in a map by identifier. Shade has
 * gaps and disorder in its identifiers, Twin repeats one, and the translator shows when labels are
 * fixed. The tests read these shared registries and must leave them as they are.
 */
#include "common/enum.h"

#include <QCoreApplication>
#include <QObject>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdint>

namespace {
// Identifiers are not contiguous, and one value carries an extra field.
class Shade final : public Enum<Shade> {
public:
    static const Shade LIGHT;
    static const Shade MEDIUM;
    static const Shade DARK;

    int level() const { return m_level; }

private:
    Shade(std::int32_t id, const QString& name, const QString& label, int level)
        : Enum(id, name, label)
        , m_level(level) {}

    int m_level;
};

// Statics of one file are constructed in the order they are defined, so the list holds identifiers
// 2, 0, 5 while the map's sorted keys are 0, 2, 5. The labels are fetched here too, before a test
// can install a translator.
const Shade Shade::LIGHT(2, "LIGHT", QObject::tr("Light"), 10);
const Shade Shade::MEDIUM(0, "MEDIUM", QObject::tr("Medium"), 50);
const Shade Shade::DARK(5, "DARK", QObject::tr("Dark"), 90);

// Two values sharing one identifier: the later one wins the lookup.
class Twin final : public Enum<Twin> {
public:
    static const Twin FIRST;
    static const Twin SECOND;

private:
    using Enum::Enum;
};

const Twin Twin::FIRST(1, "FIRST", "First");
const Twin Twin::SECOND(1, "SECOND", "Second");

// Answers every lookup, as an installed translation would.
class EverythingTranslator final : public QTranslator {
public:
    // A translator with no file loaded counts as empty, and installTranslator returns false for an
    // empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char*, const char*, int) const override { return "translated"; }
};
} // namespace

TEST(EnumTest, ListHoldsValuesInDefinitionOrder) {
    ASSERT_EQ(Shade::list().size(), 3);
    EXPECT_EQ(Shade::list()[0], &Shade::LIGHT);
    EXPECT_EQ(Shade::list()[1], &Shade::MEDIUM);
    EXPECT_EQ(Shade::list()[2], &Shade::DARK);
    EXPECT_EQ(Shade::map().keys(), QList<std::int32_t>({0, 2, 5}));
    EXPECT_EQ(Shade::DARK.name(), "DARK");
    EXPECT_EQ(Shade::DARK.label(), "Dark");
    EXPECT_EQ(Shade::DARK.level(), 90);
}

TEST(EnumTest, GetFindsTheStaticValueOrNull) {
    struct Case {
        std::int32_t id;
        const Shade* expected;
    };
    // 1 and 3 fall into the gaps between identifiers and -1 lies below them all.
    const Case cases[] = {{2, &Shade::LIGHT}, {0, &Shade::MEDIUM}, {5, &Shade::DARK},
                          {1, nullptr},       {3, nullptr},        {-1, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(Shade::get(c.id), c.expected) << c.id;
}

TEST(EnumTest, CopiesCompareEqualAndAreNotRegistered) {
    const Shade copy = Shade::MEDIUM;
    EXPECT_TRUE(copy == Shade::MEDIUM);
    EXPECT_FALSE(copy != Shade::MEDIUM);
    EXPECT_TRUE(copy != Shade::DARK);
    EXPECT_FALSE(copy == Shade::DARK);
    EXPECT_EQ(copy.name(), "MEDIUM");
    EXPECT_EQ(copy.level(), 50);
    EXPECT_EQ(Shade::list().size(), 3);
    // The list holds addresses, so an equal copy at another address is not in it.
    EXPECT_FALSE(Shade::list().contains(&copy));

    Shade assigned = Shade::LIGHT;
    assigned = Shade::DARK;
    EXPECT_EQ(assigned, Shade::DARK);
    EXPECT_EQ(assigned.label(), "Dark");
}

TEST(EnumTest, EqualityLooksAtIdentifiersAlone) {
    EXPECT_TRUE(Twin::FIRST == Twin::SECOND);
    EXPECT_NE(Twin::FIRST.name(), Twin::SECOND.name());
    // The map has one slot for identifier 1, which the later value took; the list keeps both.
    EXPECT_EQ(Twin::get(1), &Twin::SECOND);
    EXPECT_EQ(Twin::list(), QList<const Twin*>({&Twin::FIRST, &Twin::SECOND}));
    EXPECT_EQ(Twin::map().size(), 1);
}

TEST(EnumTest, LabelsKeepTheirSourceTextAfterATranslatorArrives) {
    EverythingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // Proves that the translator answers; otherwise the unchanged labels below would show nothing.
    ASSERT_EQ(QObject::tr("Light"), "translated");
    EXPECT_EQ(Shade::LIGHT.label(), "Light");
    EXPECT_EQ(Shade::get(5)->label(), "Dark");
    QCoreApplication::removeTranslator(&translator);
}
