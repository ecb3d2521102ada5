#include "tessaloom/gui/dialogs/doublevalidator.h"

#include "tessaloom/gui/dialogs/numberlocale.h"

DoubleValidator::DoubleValidator(double bottom, double top, int decimals, QObject* parent)
    : QValidator(parent) {
    m_validator.setNotation(QDoubleValidator::StandardNotation);
    m_validator.setRange(bottom, top, decimals);
    m_validator.setLocale(NumberLocale::strict());
}

QValidator::State DoubleValidator::validate(QString& input, int& pos) const {
    if (input.isEmpty())
        return Acceptable;
    return m_validator.validate(input, pos);
}
