#include "tessaloom/gui/dialogs/dialogsettings.h"

#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "support/testenvironment.h"

DialogSettings::DialogSettings(const QString& unit, const QString& locale) {
    if (!SessionSettings::instance())
        SessionSettings::init(TestEnvironment::root() + "/settings.ini");
    QLocale::setDefault(QLocale(locale));
    setUnit(unit);
}

DialogSettings::~DialogSettings() { QLocale::setDefault(m_previousLocale); }

void DialogSettings::setUnit(const QString& unit) {
    SessionSettings::instance()->setValue(SessionProperties::Options::LENGTH_UNIT, unit);
}
