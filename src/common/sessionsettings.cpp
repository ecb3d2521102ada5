/*
 * Routes writes through QSettings first and signals second, on one replaceable shared object.
 */
#include "common/sessionsettings.h"

std::unique_ptr<SessionSettings> SessionSettings::s_instance;

SessionSettings::SessionSettings(const QString& fileName, QObject* parent)
    : QSettings(fileName, QSettings::IniFormat, parent) {}

void SessionSettings::init(const QString& fileName) {
    s_instance = std::make_unique<SessionSettings>(fileName);
}

// Null until init() has run.
SessionSettings* SessionSettings::instance() { return s_instance.get(); }

// QSettings::setValue is not virtual: a call through a QSettings pointer emits nothing.
void SessionSettings::setValue(const QString& key, const QVariant& value) {
    QSettings::setValue(key, value);
    emit valueChanged(key, value);
}
