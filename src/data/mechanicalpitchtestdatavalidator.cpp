/*
 * Checks the inputs of a mechanical pitch test and collects translated messages in m_messages.
 * Each field is first checked on its own for presence, number and range. Only when all six pass
 * are width and height combined with their resolutions and held against the pixel limit.
 */
#include "data/mechanicalpitchtestdatavalidator.h"

#include "data/fieldchecks.h"
#include "data/mechanicalpitchtestdata.h"

MechanicalPitchTestDataValidator::MechanicalPitchTestDataValidator(
    std::shared_ptr<MechanicalPitchTestData> model, QObject* parent)
    : QObject(parent)
    , m_model(std::move(model)) {}

MechanicalPitchTestDataValidator::~MechanicalPitchTestDataValidator() = default;

// No order of start and end pitch is required: a test may step downwards.
void MechanicalPitchTestDataValidator::validate() {
    // Returns before clearing, so without a model the message list stays as it is.
    if (!m_model)
        return;
    m_messages.clear();
    const MechanicalPitchTestData& test = *m_model;
    // The same limits stand in PitchTestChecks::check and again inside the message texts, so a
    // changed limit has to be altered in each of these places.
    FieldChecks::number(m_messages, test.startPitch(), 1, 1000, tr("Start pitch is mandatory."),
                        tr("Start pitch is not a number."), tr("Start pitch must be between 1 and 1000."));
    FieldChecks::number(m_messages, test.endPitch(), 1, 1000, tr("End pitch is mandatory."),
                        tr("End pitch is not a number."), tr("End pitch must be between 1 and 1000."));
    FieldChecks::number(m_messages, test.horizontalResolution(), 10, 10353,
                        tr("Horizontal resolution is mandatory."),
                        tr("Horizontal resolution is not a number."),
                        tr("Horizontal resolution must be between 10 and 10353."));
    FieldChecks::number(m_messages, test.verticalResolution(), 10, 10353,
                        tr("Vertical resolution is mandatory."), tr("Vertical resolution is not a number."),
                        tr("Vertical resolution must be between 10 and 10353."));
    FieldChecks::number(m_messages, test.width(), 1, 100, tr("Width is mandatory."),
                        tr("Width is not a number."), tr("Width must be between 1 and 100."));
    FieldChecks::number(m_messages, test.height(), 1, 100, tr("Height is mandatory."),
                        tr("Height is not a number."), tr("Height must be between 1 and 100."));
    // The list was cleared above, so an entry here comes from a field that failed in this run. A
    // size worked out from such a field would mean nothing, since toNumberOrZero reads unusable
    // text as 0.
    if (!m_messages.isEmpty())
        return;
    // The cast to int gives plain whole digits in the message.
    const QString limit = QString::number(static_cast<int>(FieldChecks::pixelLimit));
    // The field ranges alone do not bound the image: a width of 100 at a resolution of 10353
    // passes both checks, yet comes to 1035300 pixels.
    if (FieldChecks::exceedsPixelLimit(FieldChecks::toNumberOrZero(test.width()),
                                       FieldChecks::toNumberOrZero(test.horizontalResolution())))
        m_messages.append(tr("Image width cannot exceed %1 pixels.").arg(limit));
    if (FieldChecks::exceedsPixelLimit(FieldChecks::toNumberOrZero(test.height()),
                                       FieldChecks::toNumberOrZero(test.verticalResolution())))
        m_messages.append(tr("Image height cannot exceed %1 pixels.").arg(limit));
}
