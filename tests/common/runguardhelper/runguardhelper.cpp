// Starts a RunGuard under the key given first, prints its role and shared
// memory key, and as a secondary sends the hex-encoded message given second.
// Given "crash" second, a primary ends at once with code 3, like a crash:
// no destructor runs, so its block is left behind.
// Given "serve N", a primary prints the first N messages it receives, one a
// line, and a secondary sends its process id.
#include "common/runguard.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
int serve(RunGuard& guard, int count) {
    int received = 0;
    QObject::connect(&guard, &RunGuard::messageReceived, &guard, [&](const QByteArray& message) {
        std::printf("%s\n", message.constData());
        std::fflush(stdout);
        if (++received == count)
            QCoreApplication::quit();
    });
    QTimer::singleShot(60000, QCoreApplication::instance(), [] { QCoreApplication::exit(4); });
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    RunGuard guard(arguments.at(1));
    std::printf("%s\n%s\n", guard.isPrimary() ? "primary" : "secondary",
                qPrintable(RunGuard::sharedMemoryKey(arguments.at(1))));
    std::fflush(stdout);
    const QString mode = arguments.value(2);
    if (guard.isPrimary() && mode == "crash")
        std::_Exit(3);
    if (mode == "serve") {
        if (guard.isPrimary())
            return serve(guard, arguments.value(3).toInt());
        guard.sendMessage(QByteArray::number(QCoreApplication::applicationPid()));
        return 0;
    }
    if (guard.isSecondary() && arguments.size() > 2)
        guard.sendMessage(QByteArray::fromHex(arguments.at(2).toLatin1()));
    return 0;
}
