#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects Qt's log messages while it lives, so tests can check what was logged.
class MessageCapture final {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const QList<QString>& messages() const { return m_messages; }
    // True when some message contains the text.
    bool contains(const QString& text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QList<QString> m_messages;
    QtMessageHandler m_previous;
};
