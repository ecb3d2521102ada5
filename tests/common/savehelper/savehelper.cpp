// Opens a save of the path given first, writes a megabyte into it, prints
// "written" and the byte count, then waits until its input closes: a save
// caught in the middle, for a test to kill.
#include "common/safesavefile.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SafeSaveFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray data(1 << 20, 'x');
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        std::fprintf(stderr, "%s\n", qPrintable(file.errorString()));
        return 3;
    }
    std::printf("written %lld\n", static_cast<long long>(data.size()));
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
