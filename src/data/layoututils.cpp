/*
 * Reads a print's four length texts as numbers, turns its margins position into the page code's
 * own enum, and leaves the geometry to PageUtils::convert.
 */
#include "data/layoututils.h"

#include "data/fieldchecks.h"
#include "data/printdata.h"

#include "common/pageutils.h"

PageLayout LayoutUtils::convert(const PrintData& print) {
    const double width = FieldChecks::toNumberOrZero(print.width());
    const double height = FieldChecks::toNumberOrZero(print.height());
    const double marginWidth = FieldChecks::toNumberOrZero(print.marginWidth());
    const double marginHeight = FieldChecks::toNumberOrZero(print.marginHeight());
    // Whatever is not INSIDE counts as OUTSIDE, so a further position added to the data enum would
    // land there.
    const MarginsPosition position = print.marginsPosition() == MarginsPositionData::INSIDE
                                         ? MarginsPosition::INSIDE
                                         : MarginsPosition::OUTSIDE;
    return PageUtils::convert(width, height, marginWidth, marginHeight, position);
}
