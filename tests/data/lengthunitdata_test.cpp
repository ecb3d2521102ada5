/*
 * Checks the lookup of length units by name and the conversion to and from inches.
 */
#include "data/lengthunitdata.h"

#include <gtest/gtest.h>

TEST(LengthUnitDataTest, ByNameFallsBackToInch) {
    const std::vector<std::pair<QString, const LengthUnitData*>> cases = {
        {"inch", &LengthUnitData::INCH}, {"cm", &LengthUnitData::CM},     {"CM", &LengthUnitData::INCH},
        {"in", &LengthUnitData::INCH},   {"Inch", &LengthUnitData::INCH}, {"", &LengthUnitData::INCH},
        {" cm", &LengthUnitData::INCH},
    };
    // The match is exact: other case, a shortened name or a leading space all give inches.
    for (const auto& [name, unit] : cases)
        EXPECT_EQ(LengthUnitData::getByName(name), *unit) << name.toStdString();
}

TEST(LengthUnitDataTest, ConvertsWithTwoPointFiveFour) {
    EXPECT_DOUBLE_EQ(LengthUnitData::CM.fromInches(1), 2.54);
    EXPECT_DOUBLE_EQ(LengthUnitData::CM.toInches(2.54), 1);
    EXPECT_DOUBLE_EQ(LengthUnitData::CM.fromInches(-3), -7.62);
    for (const double value : {0.0, 1.0, 13.37, -2.5, 1e-9}) {
        // Inches must come back unchanged, hence EXPECT_EQ; multiplying and dividing by 2.54 may
        // round, so centimetres are compared with EXPECT_DOUBLE_EQ.
        EXPECT_EQ(LengthUnitData::INCH.fromInches(value), value);
        EXPECT_EQ(LengthUnitData::INCH.toInches(value), value);
        EXPECT_DOUBLE_EQ(LengthUnitData::CM.toInches(LengthUnitData::CM.fromInches(value)), value);
    }
}
