#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class FilesData;

// One view of the sequence: its file, whether it takes part, and the encoded
// images generated for it. Name, path and enabled flag are project edits and
// raise a save request; everything is announced to the holding lists as roles.
// GUI thread only; background tasks may read the path and the stored images.
class FileData final : public QObject {
    Q_OBJECT
public:
    enum Role {
        FileNameRole = Qt::UserRole + 1,
        FilePathRole,
        EnabledRole,
        ThumbnailRole,
        ImageRole,
        DepthThumbnailRole,
        DepthImageRole,
        RefocusedThumbnailRole,
        RefocusedImageRole,
    };
    Q_ENUM(Role)

    FileData();
    // A copy takes a fresh id, so that lists can tell it from its original.
    FileData(const FileData& other);
    // Copies the contents; keeps this record's id, list links and queued roles.
    FileData& operator=(const FileData& other);
    ~FileData() override;

    bool operator==(const FileData& other) const { return m_id == other.m_id; }

    int id() const { return m_id; }
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& fileName);
    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& filePath);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(const bool& enabled);

    const QByteArray& thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QByteArray& thumbnail);
    const QByteArray& image() const { return m_image; }
    void setImage(const QByteArray& image);
    const QByteArray& depthThumbnail() const { return m_depthThumbnail; }
    void setDepthThumbnail(const QByteArray& depthThumbnail);
    const QByteArray& depthImage() const { return m_depthImage; }
    void setDepthImage(const QByteArray& depthImage);
    const QByteArray& refocusedThumbnail() const { return m_refocusedThumbnail; }
    void setBokehThumbnail(const QByteArray& refocusedThumbnail);
    const QByteArray& refocusedImage() const { return m_refocusedImage; }
    void setBokehImage(const QByteArray& refocusedImage);

    // Why the file gave no picture when its images were generated ("Cannot
    // read view <path>: <reason>"); empty when it gave one. Not saved.
    const QString& readError() const { return m_readError; }
    void setReadError(const QString& error) { m_readError = error; }

    bool isThumbnailGenerated() const { return m_thumbnailGenerated; }
    void setThumbnailGenerated(bool generated) { m_thumbnailGenerated = generated; }
    bool isDepthThumbnailGenerated() const { return m_depthThumbnailGenerated; }
    void setDepthThumbnailGenerated(bool generated) { m_depthThumbnailGenerated = generated; }
    bool isBokehImageGenerated() const { return m_bokehImageGenerated; }
    void setBokehImageGenerated(bool generated) { m_bokehImageGenerated = generated; }

    // Links the record to a list that holds it (a record may sit in the
    // project's list and in a dialog's list at once); null clears every link.
    // Only FilesData calls these.
    void setParent(FilesData* list);
    void releaseParent(FilesData* list);

    // Change bracket: roles set in between go out as one announcement.
    void beginDataChange() const;
    void endDataChange() const;
    void emitItemChanged(const Role& role) const;

signals:
    void saveRequest();

private:
    void announce() const;
    void copyContents(const FileData& other);

    static int m_globalId;

    QList<FilesData*> m_lists;
    int m_id;
    QString m_fileName;
    QString m_filePath;
    bool m_enabled = true;
    QByteArray m_thumbnail;
    QByteArray m_image;
    QByteArray m_depthThumbnail;
    QByteArray m_depthImage;
    QByteArray m_refocusedThumbnail;
    QByteArray m_refocusedImage;
    QString m_readError;
    bool m_thumbnailGenerated = false;
    bool m_depthThumbnailGenerated = false;
    bool m_bokehImageGenerated = false;
    // Announcement state changes inside const brackets.
    mutable bool m_announceAtOnce = true;
    mutable QList<Role> m_queuedRoles;
};

Q_DECLARE_METATYPE(std::shared_ptr<FileData>)
