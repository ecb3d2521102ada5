#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QSharedMemory>
#include <QString>

#include <memory>

class QLocalSocket;

// Keeps one windowed instance per user. The first instance creates a shared
// memory block (its existence marks the primary) and a local server; later
// instances find the block and hand a message (a project path) to the first
// over a local socket. A block whose primary's server does not answer is stale
// (left by a killed instance, or another block under a colliding system key):
// the instance then becomes primary itself. Starting instances take turns
// through a lock file, so two never decide at once. Key, block, socket and
// lock file are per user: two users each get their own primary. Lives on the
// GUI thread.
class RunGuard final : public QObject {
    Q_OBJECT
public:
    // Messages longer than this are dropped; a project path is far shorter.
    static constexpr qsizetype MaximumMessageSize = 64 * 1024;

    explicit RunGuard(const QString& key);
    ~RunGuard() override;

    bool isPrimary() const;
    bool isSecondary() const;
    // Why the guard could not do its part (server not listening, block not
    // attachable); empty when all is well.
    QString getErrorString() const;
    // The server's name: the user's runtime folder and the per-user key.
    QString getServerName() const;
    // The lock file that starting instances take turns on, beside the server.
    QString getLockFileName() const;

    // Connects to the primary, writes the bytes and closes the connection.
    void sendMessage(const QByteArray& message) const;

    // The per-user key from which the server and the block are named.
    static QString userKey(const QString& key);
    // SHA-1 of the per-user key followed by "_sharedMemKey", 40 hex digits.
    static QString sharedMemoryKey(const QString& key);

signals:
    // One complete message per sender, emitted when the sender disconnects.
    void messageReceived(const QByteArray& message);

public slots:
    void onNewConnection();

private:
    void attachToBlock();
    bool primaryAnswers() const;
    void becomePrimary();

    QString m_key;
    QString m_sharedMemoryKey;
    QString m_serverName;
    QString m_lockFileName;
    QString m_error;
    std::unique_ptr<QSharedMemory> m_sharedMemory;
    std::unique_ptr<QLocalServer> m_server;
    QHash<QLocalSocket*, QByteArray> m_pending; // bytes received per open connection
};
