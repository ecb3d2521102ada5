#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The INI settings file. One shared instance, living on the GUI thread,
// announces every write; short-lived objects on the same file may be made
// anywhere and signal nobody.
class SessionSettings final : public QSettings {
    Q_OBJECT
public:
    explicit SessionSettings(const QString& fileName, QObject* parent = nullptr);

    // Replaces the shared instance (an earlier one is deleted with its listeners).
    static void init(const QString& fileName);
    static SessionSettings* instance();

    // Stores the value, then emits valueChanged, also when it is unchanged.
    void setValue(const QString& key, const QVariant& value);

signals:
    void valueChanged(const QString& key, const QVariant& value);

private:
    static std::unique_ptr<SessionSettings> s_instance;
};
