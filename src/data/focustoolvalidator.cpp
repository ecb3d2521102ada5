#include "data/focustoolvalidator.h"

#include "data/projectdata.h"

FocusToolValidator::FocusToolValidator(QObject* parent)
    : QObject(parent) {}

FocusToolValidator::~FocusToolValidator() = default;

void FocusToolValidator::setModel(std::shared_ptr<ProjectData> model) { m_model = std::move(model); }

// Unlike the other validators, a missing project is itself the message.
void FocusToolValidator::validate() {
    m_messages.clear();
    if (!m_model)
        m_messages.append(tr("No project loaded"));
    else if (!m_model->print())
        m_messages.append(tr("No print data available"));
    else if (!m_model->print()->image())
        m_messages.append(tr("No image data available"));
}
