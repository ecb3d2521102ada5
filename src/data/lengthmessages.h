#pragma once

#include <QString>

class LengthUnitData;

// Range messages of lengths as their fields show them. The checks stay in
// inches; only the limits a message names follow the unit the field is shown
// and typed in, written as the field's placeholder writes them and followed
// by the unit's label. In inches each validator keeps its own text.
class LengthMessages final {
public:
    // In the unit that the setting "length-unit" names now; inches without settings.
    LengthMessages();
    explicit LengthMessages(const LengthUnitData& unit);

    // inchText in inches; in any other unit unitText with the limits as %1 and
    // %2 and the unit's label as %3.
    QString range(double minimum, double maximum, const QString& inchText, const QString& unitText) const;

private:
    QString bound(double inches) const;

    const LengthUnitData* m_unit;
};
