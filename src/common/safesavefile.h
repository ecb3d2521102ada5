#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <functional>
#include <future>

// A file written beside its target and put in its place only once the disk
// has confirmed every byte: commit() syncs the data and checks the result,
// closes the file and checks that too, renames it over the target and then
// syncs the folder, so that a file reported written survives a power cut.
// Where the file system allows it, the file has no name while it is written
// (O_TMPFILE), so that a process killed before the commit leaves nothing;
// commit() links it to a hidden name beside the target,
// ".<name>.tessaloom-XXXXXX", only once its data is synced, and renames that.
// Elsewhere, as on network shares and FAT sticks, it is written under such a
// name from the start.
// Any failure before the rename leaves the target as it was and removes the
// temporary file. Writes go through the QFile interface; used by one thread
// at a time.
class SafeSaveFile final : public QFile {
    Q_OBJECT
public:
    explicit SafeSaveFile(const QString& path, QObject* parent = nullptr);
    ~SafeSaveFile() override;

    // Creates the temporary file, unnamed where it can be; only write modes.
    bool open(OpenMode mode) override;
    // Same as discard(): a file closed without commit() never reaches its target.
    void close() override;

    // Starts syncing what has been written so far on a thread of its own,
    // unless such a sync still runs; commit() waits for it and checks it.
    void syncInBackground();

    // Checked right before the rename: true keeps the target untouched and
    // makes commit() fail with wasCancelled().
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // True when the file took the target's place and the disk confirmed it.
    // On false, errorString() gives the cause; targetReplaced() tells whether
    // the new file stands nevertheless (only its folder could not be synced).
    bool commit();
    // Drops what was written; the target stays as it was.
    void discard();

    bool wasCancelled() const { return m_wasCancelled; }
    bool targetReplaced() const { return m_replaced; }
    QString targetPath() const { return m_target; }

private:
    // Discards the file when the cancel check says so.
    bool cancelled();
    bool fail(const QString& reason);
    // Each returns 0 or the error.
    int create(int flags);
    int createUnnamed(int flags);
    int createNamed(int flags);
    int nameUnnamed();
    // Open, and without a name yet.
    bool isUnnamed() const { return m_descriptor >= 0 && m_temporary.isEmpty(); }
    int waitForBackgroundSync();
    void closeDescriptor();
    void removeTemporary();

    QString m_target;
    QString m_temporary; // the file's name before the rename, while it has one
    int m_descriptor = -1;
    std::future<int> m_backgroundSync;
    int m_backgroundError = 0; // the first error a background sync reported
    std::function<bool()> m_cancelled;
    bool m_wasCancelled = false;
    bool m_replaced = false;
};
