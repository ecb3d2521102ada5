#pragma once

#include <QApplication>
#include <QTranslator>

// The windowed program's application object: its identity and its one translator.
class TessaloomApplication final : public QApplication {
    Q_OBJECT
public:
    TessaloomApplication(int& argc, char** argv);

    // Where translation files are looked for: beside the executable, then in the
    // installed share folder; never the working directory.
    static QStringList translationFolders();

private:
    void loadTranslator();

    QTranslator m_translator;
};
