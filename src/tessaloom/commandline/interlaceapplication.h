#pragma once

#include <QCoreApplication>

// The console application object of the command-line interlacer.
class InterlaceApplication final : public QCoreApplication {
    Q_OBJECT
public:
    InterlaceApplication(int& argc, char** argv);
};
