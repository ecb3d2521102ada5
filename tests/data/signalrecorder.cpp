/*
 * Uses Qt's meta-object data to connect signals of any signature to one slot without arguments,
 * which then works out who emitted what.
 */
#include "signalrecorder.h"

#include <QMetaMethod>

void SignalRecorder::watch(const QObject* object, const QString& tag) {
    m_tags.insert(object, tag);
    const QMetaObject* meta = object->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
    // Starting after QObject's own methods leaves out destroyed and objectNameChanged, but keeps
    // signals inherited from classes in between.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(object, method, this, slot, Qt::DirectConnection);
    }
}

void SignalRecorder::record() {
    // sender() and senderSignalIndex() are valid only while a signal is calling the slot; the
    // direct connection keeps record() inside the emission.
    const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
    m_events.append(m_tags.value(sender()) + "." + QString::fromLatin1(signal.name()));
}
