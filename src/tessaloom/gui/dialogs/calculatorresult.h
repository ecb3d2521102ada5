#pragma once

#include <QString>

#include <optional>

// How the calculators show a length: 2 decimals in the default locale, in the
// unit of the setting "length-unit"; "-" when there is no finite result.
namespace CalculatorResult {

// The shown unit's label ("cm" or "in").
QString unitLabel();
QString format(std::optional<double> inches);
// A stored C-locale number; missing, unparsable and non-finite text count as 0.
double input(const QString& stored);
// Degrees to radians, and whether the angle lies in the open range the formulas accept.
double radians(double degrees);
bool usableAngle(double radians);

} // namespace CalculatorResult
