#pragma once

#include <QList>
#include <QString>

#include <optional>

// The checks every validator applies to typed numbers. Texts are always read
// in C form, whatever the user's locale. Each check appends at most one
// message (already translated by the validator) and says whether it passed.
class FieldChecks final {
public:
    // The most pixels an image made from the print settings may have each way.
    static constexpr double pixelLimit = 144000;

    // A field's three messages: empty, not a number, outside the range.
    struct Texts {
        QString mandatory;
        QString notANumber;
        QString outOfRange;
    };

    // A finite C-locale number, or nothing ("nan" and "inf" are no numbers).
    static std::optional<double> toNumber(const QString& text);
    // The number, or 0 where the text is none.
    static double toNumberOrZero(const QString& text);

    // Empty, then not a number, then outside [minimum, maximum].
    static bool number(QList<QString>& messages, const QString& text, double minimum, double maximum,
                       const QString& mandatory, const QString& notANumber, const QString& outOfRange);
    static bool number(QList<QString>& messages, const QString& text, double minimum, double maximum,
                       const Texts& texts);
    // As number, but the text must be a 32-bit integer in base 10.
    static bool integer(QList<QString>& messages, const QString& text, int minimum, int maximum,
                        const QString& mandatory, const QString& notANumber, const QString& outOfRange);
    static bool range(QList<QString>& messages, int value, int minimum, int maximum,
                      const QString& outOfRange);

    // Pixels covered by a length at a resolution, rounded half away from zero;
    // true when that count lies outside 0 .. pixelLimit. Computed in double,
    // so no size wraps around.
    static bool exceedsPixelLimit(double inches, double pixelsPerInch);
    // The limit as messages show it: a plain decimal integer.
    static QString pixelLimitText();

    // A bound as the user reads it in a message: with the default locale's decimal point.
    static QString localeBound(const QString& bound);
};
