#include "common/gui/fileiconprovider.h"

#include <QFileInfo>
#include <QIcon>

FileIconProvider::FileIconProvider()
    : m_imageSuffixes{"jpeg", "jpg", "tif", "tiff", "png"} {}

FileIconProvider::~FileIconProvider() = default;

QIcon FileIconProvider::icon(IconType type) const {
    switch (type) {
    case Computer: return QIcon::fromTheme("computer");
    case Desktop: return QIcon::fromTheme("user-desktop");
    case Trashcan: return QIcon::fromTheme("edit-delete");
    case Network: return QIcon::fromTheme("folder-remote");
    case Drive: return QIcon::fromTheme("drive-harddisk");
    case Folder: return QIcon::fromTheme("folder");
    case File: return QIcon::fromTheme("document");
    }
    return QFileIconProvider::icon(type);
}

QIcon FileIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir())
        return QIcon::fromTheme("folder");
    if (info.isFile()) {
        const QString suffix = info.suffix().toLower();
        if (suffix == QLatin1String("tessaloom"))
            return QIcon::fromTheme("application-icon");
        if (m_imageSuffixes.contains(suffix))
            return QIcon::fromTheme("image-x-generic");
        return QIcon::fromTheme("document");
    }
    return QFileIconProvider::icon(info);
}
