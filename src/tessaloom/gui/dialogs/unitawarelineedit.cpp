#include "tessaloom/gui/dialogs/unitawarelineedit.h"

#include "tessaloom/gui/dialogs/doublevalidator.h"
#include "tessaloom/gui/dialogs/numberlocale.h"

#include "common/localeutils.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/lengthunitdata.h"

#include <cmath>
#include <optional>

namespace {

const LengthUnitData* unitByName(const QString& name) {
    return LengthUnitData::get(LengthUnitData::getByName(name).id());
}

QString unitSetting() {
    const SessionSettings* settings = SessionSettings::instance();
    return settings ? settings->value(SessionProperties::Options::LENGTH_UNIT).toString() : QString();
}

std::optional<double> finite(double value, bool ok) {
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString formatValue(double value, int decimals, const QLocale& locale) {
    return LocaleUtils::toFixedNumber(value, decimals, locale);
}

UnitAwareLineEdit::UnitAwareLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_unit(unitByName(unitSetting())) {
    if (SessionSettings* settings = SessionSettings::instance())
        connect(settings, &SessionSettings::valueChanged, this, &UnitAwareLineEdit::followUnitSetting);
    applyUnit();
}

void UnitAwareLineEdit::setRange(double minimum, double maximum, int decimals, double placeholderMinimum,
                                 double placeholderMaximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_decimals = decimals;
    m_placeholderMinimum = placeholderMinimum;
    m_placeholderMaximum = placeholderMaximum;
    applyUnit();
}

void UnitAwareLineEdit::applyUnit() {
    QValidator* previous = m_validator;
    m_validator =
        new DoubleValidator(m_unit->fromInches(m_minimum), m_unit->fromInches(m_maximum), m_decimals, this);
    setValidator(m_validator);
    delete previous;
    const QLocale locale;
    setPlaceholderText(QStringLiteral("%1 - %2").arg(
        formatValue(m_unit->fromInches(m_placeholderMinimum), m_decimals, locale),
        formatValue(m_unit->fromInches(m_placeholderMaximum), m_decimals, locale)));
}

void UnitAwareLineEdit::setValue(const QString& inches) {
    bool ok = false;
    const double number = inches.toDouble(&ok);
    const std::optional<double> length = finite(number, ok && !inches.isEmpty());
    if (!length) {
        setText(QString());
        return;
    }
    setText(formatValue(m_unit->fromInches(*length), m_decimals, QLocale()));
}

QString UnitAwareLineEdit::value() const {
    const QString shown = text();
    if (shown.isEmpty())
        return QString();
    bool ok = false;
    const double number = NumberLocale::strict().toDouble(shown, &ok);
    const std::optional<double> length = finite(number, ok);
    if (!length)
        return QString();
    return QString::number(m_unit->toInches(*length), 'g', 10);
}

QString UnitAwareLineEdit::currentUnitLabel() const { return m_unit->label(); }

void UnitAwareLineEdit::followUnitSetting(const QString& key, const QVariant& unitName) {
    if (key != SessionProperties::Options::LENGTH_UNIT)
        return;
    const QString inches = value();
    m_unit = unitByName(unitName.toString());
    applyUnit();
    setValue(inches);
    emit unitLabelChanged(m_unit->label());
}
