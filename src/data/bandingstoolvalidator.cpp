/*
 * Checks the optical pitch, the resolution and one page dimension, collecting a message for each
 * field that fails. Setting the model only stores the shared pointer; validate reads the current
 * values and rebuilds m_messages, so it has to run again after an edit. One failed check does not
 * stop the next, and the messages keep the order of the calls.
 */
#include "data/bandingstoolvalidator.h"

#include "data/fieldchecks.h"
#include "data/lengthmessages.h"
#include "data/printdata.h"

BandingsToolValidator::BandingsToolValidator(QObject* parent)
    : QObject(parent) {}

BandingsToolValidator::~BandingsToolValidator() = default;

void BandingsToolValidator::setModel(std::shared_ptr<PrintData> model) { m_model = std::move(model); }

// The bands run across the lenticules, so only the size along them matters.
void BandingsToolValidator::validate() {
    // Returning before the clear leaves the messages of an earlier run in place when there is no
    // model.
    if (!m_model)
        return;
    m_messages.clear();
    FieldChecks::number(m_messages, m_model->opticalPitch(), 1, 1000, tr("Optical pitch is mandatory."),
                        tr("Optical pitch is not a number."),
                        tr("Optical pitch must be between 1 and 1000."));
    FieldChecks::number(m_messages, m_model->horizontalResolution(), 10, 10353,
                        tr("Horizontal resolution of the device is mandatory."),
                        tr("Horizontal resolution of the device is not a number."),
                        tr("Horizontal resolution of the device must be between 10 and 10353."));
    const LengthMessages lengths;
    // The bound is passed as text and formatted by LocaleUtils, then put into the first range
    // text; the second text is handed over with its placeholders still open.
    const QString minimumSize = FieldChecks::localeBound("0.5");
    // The dimension that is not chosen is not looked at, so it may be empty or out of range
    // without a message.
    if (m_model->lensOrientation() == LensOrientationData::VERTICAL)
        FieldChecks::number(m_messages, m_model->width(), 0.5, 100, tr("Width is mandatory."),
                            tr("Width is not a number."),
                            lengths.range(0.5, 100, tr("Width must be between %1 and 100.").arg(minimumSize),
                                          tr("Width must be between %1 and %2 %3.")));
    else
        FieldChecks::number(m_messages, m_model->height(), 0.5, 100, tr("Height is mandatory."),
                            tr("Height is not a number."),
                            lengths.range(0.5, 100, tr("Height must be between %1 and 100.").arg(minimumSize),
                                          tr("Height must be between %1 and %2 %3.")));
}
