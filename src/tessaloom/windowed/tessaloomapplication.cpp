#include "tessaloom/windowed/tessaloomapplication.h"

#include "common/config.h"

#include <QDir>
#include <QLocale>

TessaloomApplication::TessaloomApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("Marrowfield"));
    setApplicationName(QStringLiteral("Tessaloom"));
    setOrganizationDomain(QStringLiteral("marrowfield.example"));
    setApplicationVersion(Config::getVersion().getFullVersion());
    loadTranslator();
    installTranslator(&m_translator);
}

QStringList TessaloomApplication::translationFolders() {
    const QDir program(applicationDirPath());
    return {program.absolutePath(),
            program.absoluteFilePath(QStringLiteral("../share/tessaloom/translations"))};
}

void TessaloomApplication::loadTranslator() {
    const QString name = QStringLiteral("tessaloom_") + QLocale::system().name();
    for (const QString& folder : translationFolders()) {
        if (m_translator.load(name, folder))
            return;
    }
    qDebug().noquote() << "Translation file not found for locale:" << QLocale::system().name();
}
