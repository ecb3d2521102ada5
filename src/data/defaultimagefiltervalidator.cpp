/*
 * Checks the page width and height once the print data lists at least one image file. The model is
 * shared, not copied, so each validate call sees its current values, and m_messages reflects only
 * the latest completed run.
 */
#include "data/defaultimagefiltervalidator.h"

#include "data/fieldchecks.h"
#include "data/lengthmessages.h"
#include "data/printdata.h"

DefaultImageFilterValidator::DefaultImageFilterValidator(QObject* parent)
    : QObject(parent) {}

DefaultImageFilterValidator::~DefaultImageFilterValidator() = default;

void DefaultImageFilterValidator::setModel(std::shared_ptr<PrintData> model) { m_model = std::move(model); }

// Without views there is no page to preview, so nothing is required yet.
void DefaultImageFilterValidator::validate() {
    // No model means no run at all: earlier messages stay.
    if (!m_model)
        return;
    m_messages.clear();
    // Comes after the clear, so removing the last view also removes the messages about the size.
    if (m_model->image()->files()->isEmpty())
        return;
    const LengthMessages lengths;
    const QString minimumSize = FieldChecks::localeBound("0.5");
    // Both limits are inclusive, and the height is checked even when the width fails, so two
    // messages can result.
    FieldChecks::number(m_messages, m_model->width(), 0.5, 100, tr("Width is mandatory."),
                        tr("Width is not a number."),
                        lengths.range(0.5, 100, tr("Width must be between %1 and 100.").arg(minimumSize),
                                      tr("Width must be between %1 and %2 %3.")));
    FieldChecks::number(m_messages, m_model->height(), 0.5, 100, tr("Height is mandatory."),
                        tr("Height is not a number."),
                        lengths.range(0.5, 100, tr("Height must be between %1 and 100.").arg(minimumSize),
                                      tr("Height must be between %1 and %2 %3.")));
}
