#pragma once

#include "interlacer/camerasarray.h"
#include "interlacer/canvas.h"
#include "interlacer/heldviews.h"
#include "interlacer/imageprovider.h"
#include "interlacer/imageweightmatrix.h"
#include "interlacer/interlacerunnable.h"
#include "interlacer/lightfield.h"
#include "interlacer/pixelsubdivisionmatrix.h"
#include "interlacer/transitioncurve.h"
#include "interlacer/viewplan.h"
#include "interlacer/viewreader.h"

#include "common/math/window.h"
#include "common/statuscontroller.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <span>

// Writes N views into one window of a canvas so that, through the lens sheet,
// each view is seen in its own direction. Views are decoded into plain
// memory a few at a time ahead of their use and added in order; the window's
// rows are cut into strips that a private pool fills in parallel, each strip
// in a buffer of its own, and the strips are written into the canvas at the
// end. Built for one job and run once.
class Interlacer {
    Q_DECLARE_TR_FUNCTIONS(Interlacer)
public:
    struct Data {
        Canvas& canvas; // not owned; must outlive the interlacer
        Window<unsigned int> window;
        std::unique_ptr<ImageWeightMatrix> weights;
        std::unique_ptr<ImageProvider> views;
        std::unique_ptr<LightField> lightField;
        std::unique_ptr<CamerasArray> cameras;
    };

    explicit Interlacer(Data&& data);
    ~Interlacer();

    void setPixelSubdivisionMatrix(std::unique_ptr<PixelSubdivisionMatrix> matrix);
    void setTransitionCurve(std::unique_ptr<TransitionCurve> curve);
    void setMaxThreadCount(int count);
    void setStatusController(std::shared_ptr<StatusController> controller);

    // Blocks until the window is written. False when interrupted (the window
    // is then black), or when a view cannot be read or memory ran out
    // (errorString says so).
    bool interlace();
    // Plans the window over views held whole instead of writing it: per view,
    // the columns that show it and the rows they read, one entry per view.
    // Reports and stops as interlace does; false when interrupted or when a
    // view cannot be read (errorString says so, outOfMemory tells a view
    // the budget could not hold).
    bool plan(HeldViews& views, std::vector<ViewPlan>& plans);
    bool outOfMemory() const { return m_outOfMemory; }
    void populateWeights(unsigned int column, std::uint16_t view, const Rectangle& pixel);
    QString errorString() const { return m_errorString; }
    // Seconds the last interlace waited for views to be decoded.
    double readingSeconds() const { return m_readingSeconds; }

    // Rows per strip: the window height shared by the threads, rounded up to
    // a power of two and capped at 1024 rows.
    static unsigned int stripHeight(unsigned int windowHeight, int threads);

private:
    bool addView(std::uint16_t view, ViewReader& reader, std::vector<Tile>& tiles, QThreadPool& pool);
    bool interrupted();
    // Every view's share of a pixel column (shares, one per view), the
    // shares of each ray shaped by the curve to add up (rayShares is scratch
    // of the same size).
    void columnShares(const Rectangle& pixel, const PixelSubdivisionMatrix& subdivision,
                      std::span<double> rayShares, std::span<double> shares) const;
    // The views a column takes too little of to read give their shares to
    // the views it reads, in proportion, so that the column keeps its total;
    // with none left the strongest takes it all.
    static void keepColumnTotal(std::span<double> shares);
    // Every view's column weights, on the pool.
    bool computeWeights(std::uint16_t views, QThreadPool& pool);
    // The view's weights into the weight matrix, for its turn.
    void takeWeights(std::uint16_t view);
    bool planView(std::uint16_t view, unsigned int width, unsigned int height, ViewPlan& plan);
    bool viewError(std::uint16_t view, const QString& error, bool outOfMemory);
    void report(const QString& description, const QString& message, int value);

    std::shared_ptr<StatusController> m_controller;
    Data m_data;
    std::unique_ptr<PixelSubdivisionMatrix> m_subdivision;
    std::unique_ptr<TransitionCurve> m_curve;
    int m_maxThreadCount;
    std::vector<std::vector<double>> m_viewWeights;
    QString m_errorString;
    bool m_outOfMemory = false;
    double m_readingSeconds = 0.0;
};
