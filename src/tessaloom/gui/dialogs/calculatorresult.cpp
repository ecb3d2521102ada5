#include "tessaloom/gui/dialogs/calculatorresult.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/fieldchecks.h"
#include "data/lengthunitdata.h"

#include <QLocale>

#include <cmath>

namespace CalculatorResult {

namespace {

constexpr double radiansPerDegree = 0.017453292519943295;
// Just below pi: tan(angle / 2) grows without bound towards it.
constexpr double largestAngle = 3.14;

LengthUnitData unit() {
    const SessionSettings* settings = SessionSettings::instance();
    return LengthUnitData::getByName(
        settings ? settings->value(SessionProperties::Options::LENGTH_UNIT).toString() : QString());
}

} // namespace

QString unitLabel() { return unit().label(); }

QString format(std::optional<double> inches) {
    if (!inches || !std::isfinite(*inches))
        return QStringLiteral("-");
    return QLocale().toString(unit().fromInches(*inches), 'f', 2);
}

double input(const QString& stored) { return FieldChecks::toNumberOrZero(stored); }

double radians(double degrees) { return degrees * radiansPerDegree; }

bool usableAngle(double radians) { return radians > 0 && radians < largestAngle; }

} // namespace CalculatorResult
