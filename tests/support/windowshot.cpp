#include "support/windowshot.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

bool WindowShot::enabled() { return !folder().isEmpty(); }

QString WindowShot::skipReason() {
    return QStringLiteral("%1 is not set: no screenshots").arg(QLatin1String(folderVariable));
}

QString WindowShot::folder() { return qEnvironmentVariable(folderVariable); }

QString WindowShot::save(QWidget* window, const QString& name) {
    if (!enabled() || !window)
        return {};
    if (!window->isVisible())
        window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    QTest::qWait(50); // let queued paints and layouts settle
    if (!QDir().mkpath(folder()))
        return {};
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    return window->grab().save(path, "PNG") ? path : QString();
}
