#pragma once

#include "interlacer/quiltworkerpayload.h"

#include "common/statuscontroller.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// Runs one quilt job: lays the view files out as a grid and writes the
// result as an 8-bit PNG at 72 pixels per inch, in the colour space of the
// first RGB view it shows, which the PNG carries unless it is sRGB. Created
// on the GUI thread; onStarted runs on a pool thread and reports through the
// controller, which the GUI may interrupt at any time.
class QuiltWorker : public QObject {
    Q_OBJECT
public:
    explicit QuiltWorker(const QuiltWorkerPayload& payload);
    ~QuiltWorker() override;

    void setStatusController(std::shared_ptr<StatusController> controller);

signals:
    void finished();
    void imageSaved(const QString& path);
    void error(const QString& message);

public slots:
    void onStarted();

private:
    void run();
    void report(const QString& message, Status::State state, int value = 0);
    void fail(const QString& reason);

    QList<QString> m_inputFiles;
    QString m_outputFile;
    Quilt::Layout m_layout;
    std::uint8_t m_rows;
    std::uint8_t m_cols;
    std::uint16_t m_blockWidth;
    std::uint16_t m_blockHeight;
    std::shared_ptr<StatusController> m_controller;
};
