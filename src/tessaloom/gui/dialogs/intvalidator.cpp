#include "tessaloom/gui/dialogs/intvalidator.h"

#include "tessaloom/gui/dialogs/numberlocale.h"

IntValidator::IntValidator(int bottom, int top, QObject* parent)
    : QValidator(parent) {
    m_validator.setRange(bottom, top);
    m_validator.setLocale(NumberLocale::strict());
}

QValidator::State IntValidator::validate(QString& input, int& pos) const {
    if (input.isEmpty())
        return Acceptable;
    return m_validator.validate(input, pos);
}
