/*
 * Defines the two length units, finds one by its exact name with INCH as the fallback, and
 * converts lengths to and from inches.
 */
#include "data/lengthunitdata.h"

namespace {
constexpr double centimetresPerInch = 2.54;
}

LengthUnitData::LengthUnitData(int id, const QString& name, const QString& label)
    : Enum(id, name, label) {}

const LengthUnitData LengthUnitData::CM(0, "cm", "cm");
const LengthUnitData LengthUnitData::INCH(1, "inch", "in");

LengthUnitData LengthUnitData::getByName(const QString& name) {
    for (const LengthUnitData* unit : list()) {
        if (unit->name() == name)
            return *unit;
    }
    return INCH;
}

// For CM, 10 inches give 25.4; toInches divides by the same factor.
double LengthUnitData::fromInches(double value) const {
    return *this == INCH ? value : value * centimetresPerInch;
}

double LengthUnitData::toInches(double value) const {
    return *this == INCH ? value : value / centimetresPerInch;
}
