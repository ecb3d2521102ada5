#pragma once

#include "common/enum.h"

#include <QString>

// Unit in which lengths are shown and typed; the setting "length-unit" holds
// its name. The project itself always holds inches.
class LengthUnitData final : public Enum<LengthUnitData> {
public:
    static const LengthUnitData CM;
    static const LengthUnitData INCH;

    // INCH for any name that is not exactly one of the units' names.
    static LengthUnitData getByName(const QString& name);

    double fromInches(double value) const;
    double toInches(double value) const;

private:
    LengthUnitData(int id, const QString& name, const QString& label);
};
