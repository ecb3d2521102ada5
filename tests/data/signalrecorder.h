#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

// Records, in emission order, every signal that the watched objects declare
// themselves, as "tag.signalName". One recorder shows the order of signals
// across a data object and the parts above it.
class SignalRecorder final : public QObject {
    Q_OBJECT
public:
    void watch(const QObject* object, const QString& tag);
    QStringList events() const { return m_events; }
    void clear() { m_events.clear(); }

private slots:
    void record();

private:
    QHash<const QObject*, QString> m_tags;
    QStringList m_events;
};
