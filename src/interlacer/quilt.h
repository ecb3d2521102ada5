#pragma once

#include "interlacer/image.h"
#include "interlacer/imageprovider.h"

#include "common/math/window.h"
#include "common/statuscontroller.h"

#include <QString>

#include <cstdint>
#include <memory>

// Lays views out as a grid of equal blocks in one image, row by row, each
// view scaled to the block without keeping its aspect ratio. Only one view
// is in memory at a time. Runs on the worker's thread; the controller may be
// interrupted from any thread.
class Quilt {
public:
    enum Layout : std::int32_t {
        TopDown = 0, // the first row of views is the top row of the image
        BottomUp = 1
    };

    Quilt(std::unique_ptr<ImageProvider> views, Layout layout, std::uint8_t rows, std::uint8_t cols,
          std::uint16_t blockWidth, std::uint16_t blockHeight);

    void setStatusController(const std::shared_ptr<StatusController>& controller);

    // The quilt at 72 pixels per inch; blocks without a view stay black and
    // views beyond rows x cols are not used. Interrupted before a view, or
    // stopped by a view that cannot be read (errorString says which), it
    // returns the image drawn so far.
    Image generate();
    // Where view index goes; index below rows x cols.
    Window<unsigned int> block(unsigned int index) const;

    QString errorString() const { return m_errorString; }

private:
    void report(unsigned int index, unsigned int count);

    std::shared_ptr<StatusController> m_controller;
    std::unique_ptr<ImageProvider> m_views;
    Layout m_layout;
    std::uint8_t m_rows;
    std::uint8_t m_cols;
    std::uint16_t m_blockWidth;
    std::uint16_t m_blockHeight;
    QString m_errorString;
};
