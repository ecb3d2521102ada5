#pragma once

#include "common/observer.h"

#include <QAction>
#include <QByteArray>
#include <QImage>
#include <QFutureWatcher>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BatchHandOver;
class BatchReport;
class FileData;
class FilesData;
class ProjectData;
class StatusController;
class QWidget;

// What the four File-menu batches over the project's views share: the modal
// progress dialog with Cancel, the staggered runner, the hand-over of results
// to the GUI thread and the closing box that names failed views. Derived
// actions choose the views and say what is done with one of them.
// Everything but the per-view function runs on the GUI thread.
class ViewBatchAction : public QAction, public Observer<FilesData> {
    Q_OBJECT
public:
    // One view of a batch. The runner's threads read only the snapshot, a copy
    // made on the GUI thread at the start; results go to the view itself on the
    // GUI thread, if it still exists.
    struct Item {
        std::weak_ptr<FileData> view;
        std::shared_ptr<FileData> snapshot;
        QString outputName; // the file-name stem of an export
        qsizetype position = 0;
    };

    // Runs on a runner thread; returns the reason when the view failed.
    using ViewFunction = std::function<std::optional<QString>(
        const Item& item, const std::shared_ptr<StatusController>& controller,
        const std::shared_ptr<BatchHandOver>& handOver, const std::shared_ptr<BatchReport>& report)>;

    ~ViewBatchAction() override;

    void setModel(const std::shared_ptr<FilesData>& files) override;
    // Stops the running batch without waiting; its late results are dropped.
    void cancelAndWait();

    std::shared_ptr<FilesData> files() const { return m_files; }

    // The refocus parameters of a project's stored blur and focus point, as the
    // batches and the refocus mediator read them.
    struct FocusParameters {
        QPointF point{0.5, 0.5};
        float blurAmount = 0.0f;
    };
    static FocusParameters focusParameters(const ProjectData& project);

    // Stores results in a view; GUI thread.
    static void storeDepth(FileData& view, const QByteArray& thumbnail, const QByteArray& preview);
    static void storeBokeh(FileData& view, const QByteArray& thumbnail, const QByteArray& preview);

    // Waits for a pipeline's future on a runner thread, giving a place of the global
    // pool up meanwhile, so that the pipelines it waits for run even on a pool of one
    // thread that the runner's first view or its manager holds.
    template <typename T> static T waitFor(QFuture<T> future, const T& ifNoResult);
    static bool releasePoolPlace();
    static void takePoolPlaceBack(bool released);

protected:
    ViewBatchAction(std::shared_ptr<FilesData> files, QObject* parent);

    QWidget* dialogParent() const;
    // Interrupts a batch still running and drops its progress watcher.
    void stopPreviousBatch();
    void showInformation(const QString& text, bool withDefaultButton);
    void runBatch(QList<Item> items, ViewFunction function);

    static Item itemFor(const std::shared_ptr<FileData>& view, const QString& outputName = {});
    // The name a view's messages and exported file go by.
    static QString displayName(const FileData& view);

    // Export only: asks for the folder, then whether a folder holding files will do.
    QString selectOutputFolder();
    bool confirmFolder(const QString& folder);
    // Starts the encoding and writing of one exported image on the global pool.
    static void startWrite(const std::shared_ptr<BatchReport>& report, const QImage& image,
                           const QString& path, const char* format, int quality, const Item& item);

    // What a batch does with one view: compute at the size, store in the view and,
    // when a folder is given, write the full image there.
    static ViewFunction depthJob(QSize size, const QString& folder = {});
    static ViewFunction bokehJob(const FocusParameters& parameters, QSize size, const QString& folder = {});
    QList<Item> allViews(bool withOutputNames) const;

    virtual QString title() const = 0;
    virtual QString iconName() const = 0;

private:
    void showSummary(const std::shared_ptr<BatchReport>& report);

    std::shared_ptr<FilesData> m_files;
    std::shared_ptr<StatusController> m_controller;
    QFutureWatcher<QList<bool>>* m_progressWatcher = nullptr;
    std::shared_ptr<BatchHandOver> m_handOver;
};

template <typename T> T ViewBatchAction::waitFor(QFuture<T> future, const T& ifNoResult) {
    const bool released = releasePoolPlace();
    try {
        future.waitForFinished();
    } catch (...) {
        takePoolPlaceBack(released);
        return ifNoResult;
    }
    takePoolPlaceBack(released);
    if (future.resultCount() > 0)
        return future.result();
    return ifNoResult;
}
