#include "common/runguard.h"

#include "messagecapture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

QString uniqueKey() { return "tessaloom-guard-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12); }

// Runs the event loop until the condition holds or the time is up.
bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 30000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

struct HelperRun {
    int exitCode = -1;
    QString role;
    QString sharedMemoryKey;
};

// Starts a second process with its own guard on the key, serving this
// process's event loop meanwhile so that a primary here can accept it.
HelperRun runHelper(const QString& key, const QByteArray& message = {}) {
    QProcess process;
    QStringList arguments{key};
    if (!message.isEmpty())
        arguments.append(QString::fromLatin1(message.toHex()));
    process.start(TESSALOOM_RUNGUARD_HELPER, arguments);
    HelperRun run;
    if (!pumpUntil([&process] { return process.state() == QProcess::NotRunning; }, 60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
    if (lines.size() >= 2) {
        run.role = lines[0];
        run.sharedMemoryKey = lines[1];
    }
    return run;
}

// Leaves a socket file that nobody listens on, as a killed server does.
bool leaveDeadSocket(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound;
}

// Pumps events until nothing more arrives for a short while.
void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(RunGuardTest, SharedMemoryKeyIsStablePerKeyAndUser) {
    const QString user = QString::number(::getuid());
    const QString keys[] = {"tessaloom-guard", "other-guard", uniqueKey()};
    for (const QString& key : keys) {
        const QString derived = RunGuard::sharedMemoryKey(key);
        const QByteArray expected =
            QCryptographicHash::hash((key + "-" + user + "_sharedMemKey").toUtf8(), QCryptographicHash::Sha1)
                .toHex();
        EXPECT_EQ(derived, QString::fromLatin1(expected));
        EXPECT_EQ(derived, RunGuard::sharedMemoryKey(key));
        EXPECT_EQ(RunGuard::userKey(key), key + "-" + user);
    }
    EXPECT_NE(RunGuard::sharedMemoryKey(keys[0]), RunGuard::sharedMemoryKey(keys[1]));

    // Another process derives the same key.
    const HelperRun helper = runHelper(keys[2]);
    EXPECT_EQ(helper.exitCode, 0);
    EXPECT_EQ(helper.role, "primary");
    EXPECT_EQ(helper.sharedMemoryKey, RunGuard::sharedMemoryKey(keys[2]));
}

TEST(RunGuardTest, FirstInstanceIsPrimaryWithOwnerOnlySocket) {
    MessageCapture capture;
    RunGuard guard(uniqueKey());
    EXPECT_TRUE(guard.isPrimary());
    EXPECT_FALSE(guard.isSecondary());
    EXPECT_TRUE(guard.getErrorString().isEmpty());
    // A block under a colliding system key may be found first; it is stale.
    EXPECT_TRUE(capture.contains("Shared memory created: this is the primary application.") ||
                capture.contains("No primary application answers"));
    EXPECT_TRUE(capture.contains("IPC server started."));

    const QFileInfo socket(guard.getServerName());
    ASSERT_TRUE(socket.exists()) << guard.getServerName().toStdString();
    EXPECT_EQ(socket.ownerId(), ::getuid());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(socket.permissions() & others, QFile::Permissions());
}

TEST(RunGuardTest, LaterInstancesAreSecondaryAndDeliverEachMessageOnce) {
    const QString key = uniqueKey();
    RunGuard guard(key);
    ASSERT_TRUE(guard.isPrimary());
    QSignalSpy spy(&guard, &RunGuard::messageReceived);
    const struct {
        const char* name;
        QByteArray message;
    } cases[] = {
        {"a path", QStringLiteral("/home/anna/Prüfung/ßerie 1.tessaloom").toUtf8()},
        {"nothing to send", QByteArray()},
        {"a second path", QByteArray("/tmp/two.tessaloom")},
        {"a message of many reads", QByteArray(40000, 'p')},
    };
    qsizetype expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HelperRun helper = runHelper(key, c.message);
        EXPECT_EQ(helper.exitCode, 0);
        EXPECT_EQ(helper.role, "secondary");
        if (c.message.isEmpty()) {
            settle();
            EXPECT_EQ(spy.count(), expected);
            continue;
        }
        ++expected;
        EXPECT_TRUE(pumpUntil([&] { return spy.count() >= expected; }));
        settle();
        ASSERT_EQ(spy.count(), expected);
        EXPECT_EQ(spy.last().at(0).toByteArray(), c.message);
    }
    EXPECT_TRUE(guard.isPrimary());
}

TEST(RunGuardTest, MessageIsCollectedUntilDisconnectAndCapped) {
    RunGuard guard(uniqueKey());
    ASSERT_TRUE(guard.isPrimary());
    QSignalSpy spy(&guard, &RunGuard::messageReceived);
    const struct {
        const char* name;
        QList<QByteArray> chunks;
        bool delivered;
    } cases[] = {
        {"two chunks", {"/tmp/first half", " and second half.tessaloom"}, true},
        {"connection without bytes", {}, false},
        {"just over the cap", {QByteArray(RunGuard::MaximumMessageSize, 'a'), "b"}, false},
        {"after an oversized one", {"/tmp/still works.tessaloom"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spy.clear();
        QLocalSocket client;
        client.connectToServer(guard.getServerName(), QIODevice::WriteOnly);
        ASSERT_TRUE(pumpUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
        QByteArray whole;
        for (const QByteArray& chunk : c.chunks) {
            client.write(chunk);
            whole += chunk;
            pumpUntil([&] { return client.bytesToWrite() == 0; });
            settle();
            EXPECT_EQ(spy.count(), 0) << "emitted before the sender disconnected";
        }
        client.disconnectFromServer();
        if (c.delivered) {
            EXPECT_TRUE(pumpUntil([&] { return spy.count() > 0; }));
            settle();
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toByteArray(), whole);
        } else {
            pumpUntil([&] { return client.state() == QLocalSocket::UnconnectedState; });
            settle();
            EXPECT_EQ(spy.count(), 0);
        }
    }
}

TEST(RunGuardTest, NewInstanceIsPrimaryAfterTheFirstEnded) {
    const QString key = uniqueKey();
    {
        RunGuard first(key);
        ASSERT_TRUE(first.isPrimary());
        EXPECT_EQ(runHelper(key).role, "secondary");
    }
    EXPECT_EQ(runHelper(key).role, "primary");
    RunGuard again(key);
    EXPECT_TRUE(again.isPrimary());
}

TEST(RunGuardTest, NewInstanceIsPrimaryAfterTheFirstCrashed) {
    const QString key = uniqueKey();
    QProcess crashed;
    crashed.start(TESSALOOM_RUNGUARD_HELPER, {key, "crash"});
    ASSERT_TRUE(crashed.waitForFinished(60000));
    EXPECT_EQ(crashed.exitCode(), 3);
    EXPECT_TRUE(crashed.readAllStandardOutput().startsWith("primary\n"));

    RunGuard next(key);
    EXPECT_TRUE(next.isPrimary());
    EXPECT_TRUE(next.getErrorString().isEmpty());
    EXPECT_EQ(runHelper(key).role, "secondary");
}

TEST(RunGuardTest, StaleBlockIsTakenOverAndServesLaterInstances) {
    const struct {
        const char* name;
        bool holdBlock;      // another process keeps a block under the key attached
        bool deadSocket;     // a killed server's socket file lies under the name
        bool blockedKeyFile; // the block's key file is a link to nowhere
        bool unblockedLater; // the later instance can create a block of its own
    } cases[] = {
        {"block without a server", true, false, false, false},
        {"block and a dead server's socket", true, true, false, false},
        {"block that cannot be attached", false, false, true, false},
        {"primary without a block", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = uniqueKey();
        const QString serverName = RunGuard(key).getServerName();
        std::unique_ptr<QSharedMemory> leftover;
        if (c.holdBlock) {
            leftover = std::make_unique<QSharedMemory>(RunGuard::sharedMemoryKey(key));
            ASSERT_TRUE(leftover->create(8)) << leftover->errorString().toStdString();
        }
        if (c.deadSocket) {
            ASSERT_TRUE(leaveDeadSocket(serverName));
        }
        QString keyFile;
        if (c.blockedKeyFile) {
            keyFile = QSharedMemory(RunGuard::sharedMemoryKey(key)).nativeKey();
            if (!keyFile.startsWith('/')) {
                GTEST_SKIP() << "the block's key is not a file here";
            }
            ASSERT_TRUE(QFile::link("/nonexistent-" + key, keyFile));
        }
        {
            MessageCapture capture;
            RunGuard guard(key);
            EXPECT_TRUE(guard.isPrimary());
            EXPECT_TRUE(guard.getErrorString().isEmpty()) << guard.getErrorString().toStdString();
            EXPECT_TRUE(capture.contains("No primary application answers"));
            EXPECT_TRUE(capture.contains("IPC server started."));

            if (c.unblockedLater)
                QFile::remove(keyFile);
            QSignalSpy spy(&guard, &RunGuard::messageReceived);
            const QByteArray message = "/tmp/after a stale block.tessaloom";
            const HelperRun helper = runHelper(key, message);
            EXPECT_EQ(helper.exitCode, 0);
            EXPECT_EQ(helper.role, "secondary");
            EXPECT_TRUE(pumpUntil([&] { return spy.count() > 0; }));
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toByteArray(), message);
        }
        if (!keyFile.isEmpty())
            QFile::remove(keyFile);
    }
}

TEST(RunGuardTest, InstancesStartedTogetherAgreeOnOnePrimary) {
    constexpr int Instances = 6;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString key = uniqueKey();
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < Instances; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->start(TESSALOOM_RUNGUARD_HELPER,
                                    {key, "serve", QString::number(Instances - 1)});
        }
        QStringList ids;
        for (const auto& process : processes) {
            ASSERT_TRUE(process->waitForStarted(60000));
            ids.append(QString::number(process->processId()));
        }
        int primaries = 0;
        QStringList secondaryIds;
        QStringList received;
        for (int i = 0; i < Instances; ++i) {
            QProcess& process = *processes[size_t(i)];
            ASSERT_TRUE(process.waitForFinished(90000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0);
            const QStringList lines =
                QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            if (lines.value(0) == "primary") {
                ++primaries;
                received = lines.mid(2);
            } else {
                EXPECT_EQ(lines.value(0), "secondary");
                secondaryIds.append(ids[i]);
            }
        }
        ASSERT_EQ(primaries, 1);
        // Each instance that found the primary delivered its message.
        received.sort();
        secondaryIds.sort();
        EXPECT_EQ(received.join(' ').toStdString(), secondaryIds.join(' ').toStdString());
    }
}

TEST(RunGuardTest, AnotherUserGetsAPrimaryOfItsOwn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs the superuser";
    const QString key = uniqueKey();
    RunGuard guard(key);
    ASSERT_TRUE(guard.isPrimary());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR"); // this user's runtime folder is not the other's
    environment.insert("HOME", "/tmp");
    process.setProcessEnvironment(environment);
    process.start("setpriv",
                  {"--reuid=65534", "--regid=65534", "--clear-groups", TESSALOOM_RUNGUARD_HELPER, key});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
    EXPECT_EQ(lines.value(0), "primary");
    EXPECT_NE(lines.value(1), RunGuard::sharedMemoryKey(key));
}

TEST(RunGuardTest, ServerThatCannotListenIsReported) {
    MessageCapture capture;
    // The server's socket would lie in a folder that does not exist.
    RunGuard guard("missing-folder-" + uniqueKey() + "/guard");
    EXPECT_FALSE(guard.getErrorString().isEmpty());
    EXPECT_TRUE(capture.contains("Cannot start IPC server."));
    EXPECT_FALSE(capture.contains("IPC server started."));
}
