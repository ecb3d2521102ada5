#include "data/screenshotdatavalidator.h"

#include "data/fieldchecks.h"
#include "data/screenshotdata.h"

ScreenshotDataValidator::ScreenshotDataValidator(std::shared_ptr<ScreenshotData> model, QObject* parent)
    : QObject(parent)
    , m_model(std::move(model)) {}

ScreenshotDataValidator::~ScreenshotDataValidator() = default;

void ScreenshotDataValidator::validate() {
    if (!m_model)
        return;
    m_messages.clear();
    const SizeData size = m_model->size();
    FieldChecks::integer(m_messages, size.width(), 1, 4000, tr("Width is mandatory."),
                         tr("Width is not a number."), tr("Width must be between 1 and 4000 pixels."));
    FieldChecks::integer(m_messages, size.height(), 1, 4000, tr("Height is mandatory."),
                         tr("Height is not a number."), tr("Height must be between 1 and 4000 pixels."));
}
