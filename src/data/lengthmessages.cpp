/*
 * Words range messages for length fields in the unit the user has chosen. The unit is looked up
 * once, at construction, from the session settings or from the caller's argument; range() then
 * picks the inch text or fills in converted limits.
 */
#include "data/lengthmessages.h"

#include "data/lengthunitdata.h"

#include "common/localeutils.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"

namespace {

// As many as the length fields' placeholders show.
constexpr int placeholderDecimals = 5;

QString unitSetting() {
    const SessionSettings* settings = SessionSettings::instance();
    return settings ? settings->value(SessionProperties::Options::LENGTH_UNIT).toString() : QString();
}

} // namespace

LengthMessages::LengthMessages()
    : LengthMessages(LengthUnitData::getByName(unitSetting())) {}

// Looked up by id because the argument may be a temporary, as it is when the default constructor
// delegates here.
LengthMessages::LengthMessages(const LengthUnitData& unit)
    : m_unit(LengthUnitData::get(unit.id())) {}

QString LengthMessages::range(double minimum, double maximum, const QString& inchText,
                              const QString& unitText) const {
    if (*m_unit == LengthUnitData::INCH)
        return inchText;
    return unitText.arg(bound(minimum), bound(maximum), m_unit->label());
}

// In centimetres a limit of 100 inches becomes 254 before formatting.
QString LengthMessages::bound(double inches) const {
    return LocaleUtils::toFixedNumber(m_unit->fromInches(inches), placeholderDecimals, QLocale());
}
