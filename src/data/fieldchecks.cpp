/*
 * Parses numbers typed as text and checks them against inclusive limits. The checks append at most
 * one message, the first that applies, and return whether the value passed; they do not clear the
 * list, so a validator can run several in a row. The other helpers test a pixel count against the
 * limit and prepare bounds for display.
 */
#include "data/fieldchecks.h"

#include "common/localeutils.h"

#include <cmath>

std::optional<double> FieldChecks::toNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double FieldChecks::toNumberOrZero(const QString& text) { return toNumber(text).value_or(0.0); }

bool FieldChecks::number(QList<QString>& messages, const QString& text, double minimum, double maximum,
                         const QString& mandatory, const QString& notANumber, const QString& outOfRange) {
    // Only a truly empty text counts as missing; a single blank is reported as not a number.
    if (text.isEmpty()) {
        messages.append(mandatory);
        return false;
    }
    const std::optional<double> value = toNumber(text);
    if (!value) {
        messages.append(notANumber);
        return false;
    }
    // Written as a negation so that a comparison involving NaN counts as out of range.
    if (!(*value >= minimum && *value <= maximum)) {
        messages.append(outOfRange);
        return false;
    }
    return true;
}

bool FieldChecks::number(QList<QString>& messages, const QString& text, double minimum, double maximum,
                         const Texts& texts) {
    return number(messages, text, minimum, maximum, texts.mandatory, texts.notANumber, texts.outOfRange);
}

bool FieldChecks::integer(QList<QString>& messages, const QString& text, int minimum, int maximum,
                          const QString& mandatory, const QString& notANumber, const QString& outOfRange) {
    if (text.isEmpty()) {
        messages.append(mandatory);
        return false;
    }
    bool ok = false;
    // Whole numbers only: "12.5" gets the not-a-number text, and so does a value too large for
    // int.
    const int value = text.toInt(&ok);
    if (!ok) {
        messages.append(notANumber);
        return false;
    }
    return range(messages, value, minimum, maximum, outOfRange);
}

bool FieldChecks::range(QList<QString>& messages, int value, int minimum, int maximum,
                        const QString& outOfRange) {
    if (!(value >= minimum && value <= maximum)) {
        messages.append(outOfRange);
        return false;
    }
    return true;
}

// Rounds to whole pixels before comparing: 0.5 inches at 301 pixels per inch is 150.5 and counts
// as 151. Negative counts and NaN also return true.
bool FieldChecks::exceedsPixelLimit(double inches, double pixelsPerInch) {
    const double pixels = std::round(inches * pixelsPerInch);
    return !(pixels >= 0 && pixels <= pixelLimit);
}

// The cast gives plain digits; a large double could be printed with an exponent.
QString FieldChecks::pixelLimitText() { return QString::number(static_cast<int>(pixelLimit)); }

QString FieldChecks::localeBound(const QString& bound) { return LocaleUtils::toLocaleNumber(bound); }
