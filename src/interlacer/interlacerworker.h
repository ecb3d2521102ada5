#pragma once

#include "interlacer/canvas.h"
#include "interlacer/interlacer.h"
#include "interlacer/interlacerworkerpayload.h"

#include "common/math/window.h"
#include "common/statuscontroller.h"
#include "viewdecoder/colour/colourprofile.h"
#include "viewdecoder/viewdecoder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

// Runs one interlacing job end to end: lays out the copies of the picture on
// the page, interlaces each copy, draws the registration marks into the
// margins, optionally stretches to the page height and saves an 8-bit PNG
// carrying the print resolution. The views are read into the colour space
// of the first RGB view, which the PNG carries unless it is sRGB. Created on
// the GUI thread, start runs on a pool thread; progress goes to the two
// controllers (primary: one step per copy, secondary: inside a step).
class InterlacerWorker : public QObject {
    Q_OBJECT
public:
    // Where the copies go on a canvas of width x pictureHeight pixels.
    struct PageGeometry {
        unsigned int width = 0;         // W
        unsigned int height = 0;        // H, the page height the result is stretched to
        unsigned int pictureHeight = 0; // P, the canvas height
        unsigned int marginWidth = 0;   // mw
        unsigned int marginHeight = 0;  // mh
        QList<Window<unsigned int>> copies;
    };

    // Where the time of the last run went, in seconds. Reading is the time
    // the interlacing waited for views; stretching and deflating share the
    // time of encoding the file by their thread-seconds; writing is the time
    // spent handing the encoded bands to the file, committing (its sync to
    // disk and its rename) included.
    struct Timings {
        double reading = 0.0;
        double interlacing = 0.0;
        double marks = 0.0;
        double stretching = 0.0;
        double deflating = 0.0;
        double writing = 0.0;
        double committing = 0.0;
        double total = 0.0;
    };

    explicit InterlacerWorker(const InterlacerWorkerPayload& payload);

    void setPrimaryStatusController(std::shared_ptr<StatusController> controller);
    void setSecondaryStatusController(std::shared_ptr<StatusController> controller);
    // Threads of the interlacing, the view decoding and the encoding; below 1
    // means the ideal thread count.
    void setMaxThreadCount(int count);
    Timings timings() const { return m_timings; }

    // pictureSize: the first view's height (vertical lenses) or width
    // (horizontal lenses); not positive means the page height.
    PageGeometry pageGeometry(int pictureSize) const;
    // Sub-pixels per pixel: with automatic blending the views that do not fit
    // under a lens side by side, 1 .. 255.
    std::uint8_t subdivisions() const;

signals:
    void finished();
    void imageSaved(QString path);
    void error(QString message);

public slots:
    void start();

private:
    bool isHorizontal() const { return m_payload.lensOrientation() != 0; }
    bool isInterrupted() const;
    int pictureSize(const std::optional<ViewDecoder::Header>& first) const;
    void run();
    enum class Outcome { Interlaced, Interrupted, Failed, OutOfMemory };
    // Interlaces one copy of the picture into its window.
    using CopyStep = std::function<bool(Interlacer& interlacer, const Window<unsigned int>& window)>;
    // Draws the registration row into the margins.
    using MarkStep = std::function<void(std::vector<std::uint16_t> row)>;
    // The registration row being made, or none without margins.
    using MarkRow = std::future<std::optional<std::vector<std::uint16_t>>>;

    int threadCount() const;
    Outcome interlaceCopies(Canvas& canvas, const PageGeometry& geometry, const CopyStep& step,
                            bool mayRunOutOfMemory);
    // rowsRead: called once the file's rows are made.
    void finish(Canvas& canvas, const PageGeometry& geometry, MarkRow& markRow, const MarkStep& drawMarks,
                std::function<void()> rowsRead = {});
    std::optional<std::vector<std::uint16_t>> registrationRow(unsigned int width) const;
    static void drawMarks(Canvas& canvas, const PageGeometry& geometry,
                          const std::vector<std::uint16_t>& row);
    void noteSaveTimings(const Image& canvas, double seconds);
    void logParameters(const PageGeometry& geometry, int readerSize, int maxImagesPerLens) const;
    void logColourSpace() const;
    void reportSecondary(const QString& message, Status::State state, int value = 100);
    void fail(const QString& reason);

    InterlacerWorkerPayload m_payload;
    unsigned int m_width;
    unsigned int m_height;
    double m_marginWidth;
    double m_marginHeight;
    std::shared_ptr<StatusController> m_primary;
    std::shared_ptr<StatusController> m_secondary;
    int m_threads = 0;
    Timings m_timings;
    ColourProfile m_space; // the print's, set as a run starts
};
