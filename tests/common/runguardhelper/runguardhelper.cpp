// Starts a RunGuard under the key given first, prints its role and shared
// memory key, and as a secondary sends the hex-encoded message given second.
// Given "crash" second, a primary ends at once with code 3, like a crash:
// no destructor runs, so its block is left behind.
#include "common/runguard.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    RunGuard guard(arguments.at(1));
    std::printf("%s\n%s\n", guard.isPrimary() ? "primary" : "secondary",
                qPrintable(RunGuard::sharedMemoryKey(arguments.at(1))));
    std::fflush(stdout);
    if (guard.isPrimary() && arguments.value(2) == "crash")
        std::_Exit(3);
    if (guard.isSecondary() && arguments.size() > 2)
        guard.sendMessage(QByteArray::fromHex(arguments.at(2).toLatin1()));
    return 0;
}
