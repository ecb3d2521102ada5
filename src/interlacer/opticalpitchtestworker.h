#pragma once

#include "interlacer/opticalpitchtestworkerpayload.h"

#include "common/statuscontroller.h"

#include <QObject>
#include <QString>

#include <memory>

// Runs one optical pitch-test job: draws the test on a page canvas of
// the payload's size and writes it as an 8-bit PNG carrying the printer's
// resolution. Created on the GUI thread; onStarted runs on a pool thread and
// reports through the controller, which the GUI may interrupt at any time.
class OpticalPitchTestWorker : public QObject {
    Q_OBJECT
public:
    explicit OpticalPitchTestWorker(const OpticalPitchTestWorkerPayload& payload);
    ~OpticalPitchTestWorker() override;

    void setStatusController(std::shared_ptr<StatusController> controller);

    // The page in printer pixels, rounded halves away from zero.
    unsigned int pixelWidth() const { return m_width; }
    unsigned int pixelHeight() const { return m_height; }

signals:
    void finished();
    void error(const QString& message);

public slots:
    void onStarted();

private:
    void run();
    void logParameters() const;
    void report(const QString& message, Status::State state, int value = 0);
    void fail(const QString& reason);

    QString m_outputFile;
    ColorImageType m_type;
    double m_cellSizeStart;
    double m_cellSizeEnd;
    double m_horizontalResolution;
    double m_verticalResolution;
    unsigned int m_width;
    unsigned int m_height;
    std::shared_ptr<StatusController> m_controller;
};
