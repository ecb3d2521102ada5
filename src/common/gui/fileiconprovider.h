#pragma once

#include <QFileIconProvider>
#include <QStringList>

// File icons of the program's dialogs, taken from the current icon theme by name: folders, the
// project file, images and other documents.
class FileIconProvider final : public QFileIconProvider {
public:
    FileIconProvider();
    ~FileIconProvider() override;

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;

private:
    QStringList m_imageSuffixes;
};
