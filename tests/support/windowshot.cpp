#include "support/windowshot.h"

#include "support/queuedevents.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

bool WindowShot::enabled() { return !folder().isEmpty(); }

QString WindowShot::skipReason() {
    return QLatin1String(folderVariable) + QStringLiteral(" is not set: no screenshots");
}

QString WindowShot::folder() { return qEnvironmentVariable(folderVariable); }

QString WindowShot::save(QWidget* window, const QString& name) {
    if (!enabled() || !window)
        return {};
    if (!window->isVisible())
        window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    QueuedEvents::deliver(50); // let queued paints and layouts settle
    if (!QDir().mkpath(folder()))
        return {};
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    return window->grab().save(path, "PNG") ? path : QString();
}
