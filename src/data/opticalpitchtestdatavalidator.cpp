/*
 * Checks the inputs of an optical pitch test by handing PitchTestChecks the values and this
 * class's translated texts. The rules and limits are applied there; this code decides only how a
 * failure is worded, with width and height limits given in the user's length unit.
 */
#include "data/opticalpitchtestdatavalidator.h"

#include "data/lengthmessages.h"
#include "data/opticalpitchtestdata.h"
#include "data/pitchtestchecks.h"

OpticalPitchTestDataValidator::OpticalPitchTestDataValidator(std::shared_ptr<OpticalPitchTestData> model,
                                                             QObject* parent)
    : QObject(parent)
    , m_model(std::move(model)) {}

OpticalPitchTestDataValidator::~OpticalPitchTestDataValidator() = default;

// No order of start and end pitch is required: a test may step downwards.
void OpticalPitchTestDataValidator::validate() {
    // Without a model the earlier content of the list is left alone.
    if (!m_model)
        return;
    // Has to come before check(), which skips its pixel test when the list already holds a
    // message.
    m_messages.clear();
    // Made anew in each run, so a changed unit setting shows in the next validation.
    const LengthMessages lengths;
    // The designated initializers must keep the order in which Texts declares its members. In
    // centimetres the width limits 1 and 100 are shown as 2.54 and 254, while the check itself
    // still compares inches. The %1 in the last two texts stays open here and is filled by
    // check().
    PitchTestChecks::check(
        m_messages, PitchTestChecks::inputsOf(*m_model),
        {.startPitch = {tr("Start pitch is mandatory."), tr("Start pitch is not a number."),
                        tr("Start pitch must be between 1 and 1000.")},
         .endPitch = {tr("End pitch is mandatory."), tr("End pitch is not a number."),
                      tr("End pitch must be between 1 and 1000.")},
         .horizontalResolution = {tr("Horizontal resolution is mandatory."),
                                  tr("Horizontal resolution is not a number."),
                                  tr("Horizontal resolution must be between 10 and 10353.")},
         .verticalResolution = {tr("Vertical resolution is mandatory."),
                                tr("Vertical resolution is not a number."),
                                tr("Vertical resolution must be between 10 and 10353.")},
         .width = {tr("Width is mandatory."), tr("Width is not a number."),
                   lengths.range(1, 100, tr("Width must be between 1 and 100."),
                                 tr("Width must be between %1 and %2 %3."))},
         .height = {tr("Height is mandatory."), tr("Height is not a number."),
                    lengths.range(1, 100, tr("Height must be between 1 and 100."),
                                  tr("Height must be between %1 and %2 %3."))},
         .tooWide = tr("Image width cannot exceed %1 pixels."),
         .tooHigh = tr("Image height cannot exceed %1 pixels.")});
}
