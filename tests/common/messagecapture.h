#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtLogging>

#include <functional>
#include <utility>

// Collects the Qt messages of every thread while it lives, instead of printing them.
// An optional hook sees each message on the thread that issued it.
class MessageCapture final {
public:
    using Hook = std::function<void(const QString& message)>;

    explicit MessageCapture(Hook hook = {}) {
        m_hook = std::move(hook);
        current() = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    bool contains(const QString& text) const { return indexOf(text) >= 0; }
    // Index of the first message that starts with text, or -1.
    qsizetype indexOf(const QString& text) const {
        const QStringList all = messages();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].startsWith(text))
                return i;
        }
        return -1;
    }

private:
    static MessageCapture*& current() {
        static MessageCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        MessageCapture* capture = current();
        if (!capture)
            return;
        {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_messages.append(message);
        }
        if (capture->m_hook)
            capture->m_hook(message);
    }

    mutable QMutex m_mutex;
    QStringList m_messages;
    Hook m_hook;
    QtMessageHandler m_previous = nullptr;
};
