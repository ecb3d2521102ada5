#include "common/runguard.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr int SharedMemorySize = 8;
constexpr int SocketTimeoutMs = 30000;
} // namespace

QString RunGuard::userKey(const QString& key) {
    return key + "-" + QString::number(::getuid());
}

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

    // Attaching and detaching frees a block left behind by a crashed instance.
    {
        QSharedMemory stale(m_sharedMemoryKey);
        if (stale.attach(QSharedMemory::ReadWrite))
            stale.detach();
    }
    m_sharedMemory = std::make_unique<QSharedMemory>(m_sharedMemoryKey);

    qDebug() << "Creating shared memory block...";
    if (m_sharedMemory->create(SharedMemorySize, QSharedMemory::ReadWrite))
        becomePrimary();
    else
        becomeSecondary();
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

void RunGuard::becomePrimary() {
    qDebug() << "Shared memory created: this is the primary application.";
    m_sharedMemory->lock();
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

void RunGuard::becomeSecondary() {
    qDebug() << "Shared memory already exists: this is a secondary application.";
    qDebug() << "Secondary application attaching to shared memory block...";
    if (!m_sharedMemory->attach(QSharedMemory::ReadWrite)) {
        m_error =
            QStringLiteral("Cannot attach to the shared memory block: %1").arg(m_sharedMemory->errorString());
        qCritical() << "Secondary application cannot attach to shared memory block.";
        return;
    }
    qDebug() << "Secondary application successfully attached to shared memory block.";
    m_sharedMemory->lock();
}

bool RunGuard::isPrimary() const {
    return m_server != nullptr;
}

bool RunGuard::isSecondary() const {
    return m_server == nullptr;
}

QString RunGuard::getErrorString() const {
    return m_error;
}

QString RunGuard::getServerName() const {
    return m_serverName;
}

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
