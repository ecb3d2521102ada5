#include "common/runguard.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr int SharedMemorySize = 8;
constexpr int SocketTimeoutMs = 30000;
// A listening server accepts at once, even while its event loop is busy; a
// stale socket file or a missing one refuses at once.
constexpr int ProbeTimeoutMs = 5000;
// Another instance holds the lock only while it sets itself up.
constexpr int SetupLockTimeoutMs = 30000;
} // namespace

QString RunGuard::userKey(const QString& key) { return key + "-" + QString::number(::getuid()); }

QString RunGuard::sharedMemoryKey(const QString& key) {
    const QByteArray data = userKey(key).toUtf8() + QByteArrayLiteral("_sharedMemKey");
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

RunGuard::RunGuard(const QString& key)
    : QObject(nullptr)
    , m_key(key)
    , m_sharedMemoryKey(sharedMemoryKey(key)) {
    // The runtime folder belongs to the user alone (mode 0700), unlike the
    // shared temporary folder where another user could take the name first.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_serverName = runtimeDir.isEmpty() ? userKey(key) : runtimeDir + "/" + userKey(key);
    m_lockFileName = (runtimeDir.isEmpty() ? QDir::tempPath() : runtimeDir) + "/" + userKey(key) + ".lock";

    // Deciding the role and starting the server is one step for the other
    // instances; otherwise one could find the block before its server listens
    // and take it for stale. A lock left by a crashed instance is taken over.
    QLockFile setupLock(m_lockFileName);
    if (!setupLock.tryLock(SetupLockTimeoutMs))
        qWarning().noquote() << "RunGuard: starting without the lock" << m_lockFileName << "- error"
                             << setupLock.error();

    // Attaching and detaching frees a block left behind by a crashed instance.
    {
        QSharedMemory stale(m_sharedMemoryKey);
        if (stale.attach(QSharedMemory::ReadWrite))
            stale.detach();
    }
    m_sharedMemory = std::make_unique<QSharedMemory>(m_sharedMemoryKey);

    qDebug() << "Creating shared memory block...";
    const bool created = m_sharedMemory->create(SharedMemorySize, QSharedMemory::ReadWrite);
    if (created) {
        qDebug() << "Shared memory created: this is the primary application.";
        m_sharedMemory->lock();
    } else {
        attachToBlock();
    }

    // The block's system key is derived from a key file's inode, so another
    // block can stand in for it; only a primary's answering server counts.
    if (!primaryAnswers()) {
        if (!created)
            qWarning() << "No primary application answers: the shared memory block is stale;"
                          " this is the primary application.";
        becomePrimary();
    } else if (created) {
        qWarning() << "A primary application answers: this is a secondary application.";
    }
    m_sharedMemory->unlock();
}

RunGuard::~RunGuard() {
    m_sharedMemory->lock();
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    m_sharedMemory->unlock();
}

void RunGuard::attachToBlock() {
    qDebug() << "Shared memory already exists: this is a secondary application.";
    qDebug() << "Secondary application attaching to shared memory block...";
    if (!m_sharedMemory->attach(QSharedMemory::ReadWrite)) {
        // Another block under a colliding system key, or its key file is gone.
        qWarning() << "Secondary application cannot attach to shared memory block."
                   << m_sharedMemory->errorString();
        return;
    }
    qDebug() << "Secondary application successfully attached to shared memory block.";
    m_sharedMemory->lock();
}

bool RunGuard::primaryAnswers() const {
    QLocalSocket probe;
    probe.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!probe.waitForConnected(ProbeTimeoutMs))
        return false;
    // The primary sees a connection without bytes and drops it.
    probe.abort();
    return true;
}

void RunGuard::becomePrimary() {
    qDebug() << "Starting IPC server...";
    QLocalServer::removeServer(m_serverName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_serverName)) {
        qDebug() << "IPC server started.";
    } else {
        m_error = QStringLiteral("Cannot start IPC server %1: %2").arg(m_serverName, m_server->errorString());
        qCritical().noquote() << "Cannot start IPC server." << m_server->errorString();
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &RunGuard::onNewConnection);
}

bool RunGuard::isPrimary() const { return m_server != nullptr; }

bool RunGuard::isSecondary() const { return m_server == nullptr; }

QString RunGuard::getErrorString() const { return m_error; }

QString RunGuard::getServerName() const { return m_serverName; }

QString RunGuard::getLockFileName() const { return m_lockFileName; }

void RunGuard::onNewConnection() {
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    m_pending.insert(socket, {});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        auto buffer = m_pending.find(socket);
        if (buffer == m_pending.end())
            return;
        buffer->append(socket->readAll());
        if (buffer->size() > MaximumMessageSize) {
            qWarning() << "RunGuard: message longer than" << MaximumMessageSize << "bytes dropped.";
            m_pending.erase(buffer);
            socket->abort();
            socket->deleteLater();
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        auto buffer = m_pending.find(socket);
        if (buffer != m_pending.end()) {
            QByteArray message = *buffer + socket->readAll();
            m_pending.erase(buffer);
            if (message.size() > MaximumMessageSize)
                qWarning() << "RunGuard: message longer than" << MaximumMessageSize << "bytes dropped.";
            else if (!message.isEmpty())
                emit messageReceived(message);
        }
        socket->deleteLater();
    });
}

void RunGuard::sendMessage(const QByteArray& message) const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(SocketTimeoutMs)) {
        qCritical() << "Secondary application cannot connect to IPC server.";
        qCritical() << "Socker error: " << socket.error();
        return;
    }
    socket.write(message);
    if (socket.waitForBytesWritten(SocketTimeoutMs))
        qDebug() << "Secondary application sent message to IPC server.";
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(SocketTimeoutMs);
}

// Compiled here rather than with the library's other meta-objects, so that a
// program using only those never links the network module.
#include "moc_runguard.cpp"
