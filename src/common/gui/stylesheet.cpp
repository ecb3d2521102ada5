#include "common/gui/stylesheet.h"

#include <QApplication>
#include <QFile>

void StyleSheet::apply(QApplication* application, const QString& resource) {
    if (!application)
        return;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    application->setStyleSheet(QString::fromLatin1(file.readAll()));
    file.close();
}
