/*
 * Applies the pitch-test rules to six input texts and appends the matching message for each
 * failure, first field by field, then for the resulting image size.
 */
#include "data/pitchtestchecks.h"

// The list must be empty on entry: a message left from before would make the early return below
// skip the pixel checks.
void PitchTestChecks::check(QList<QString>& messages, const Inputs& inputs, const Texts& texts) {
    FieldChecks::number(messages, inputs.startPitch, 1, 1000, texts.startPitch);
    FieldChecks::number(messages, inputs.endPitch, 1, 1000, texts.endPitch);
    FieldChecks::number(messages, inputs.horizontalResolution, 10, 10353, texts.horizontalResolution);
    FieldChecks::number(messages, inputs.verticalResolution, 10, 10353, texts.verticalResolution);
    FieldChecks::number(messages, inputs.width, 1, 100, texts.width);
    FieldChecks::number(messages, inputs.height, 1, 100, texts.height);
    if (!messages.isEmpty())
        return;
    // No margins take part: the test print is exactly width x height.
    if (FieldChecks::exceedsPixelLimit(FieldChecks::toNumberOrZero(inputs.width),
                                       FieldChecks::toNumberOrZero(inputs.horizontalResolution)))
        messages.append(texts.tooWide.arg(FieldChecks::pixelLimitText()));
    // Not an alternative to the width check: an image too large both ways gets both messages.
    if (FieldChecks::exceedsPixelLimit(FieldChecks::toNumberOrZero(inputs.height),
                                       FieldChecks::toNumberOrZero(inputs.verticalResolution)))
        messages.append(texts.tooHigh.arg(FieldChecks::pixelLimitText()));
}
