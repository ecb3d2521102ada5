/*
 * Draws views into one image, a block at a time. For each view, generate asks the provider for it,
 * scales it, gets its place from block and composites it there. Failures travel as text: the step
 * that fails leaves its reason in m_errorString and ends the loop. An interruption leaves that
 * string empty and shows only in the controller, so a caller has to check both before using the
 * image.
 */
#include "interlacer/quilt.h"

#include "common/statusbuilder.h"
#include "viewdecoder/viewdecoder.h"

#include <QObject>

#include <algorithm>

Quilt::Quilt(std::unique_ptr<ImageProvider> views, Layout layout, std::uint8_t rows, std::uint8_t cols,
             std::uint16_t blockWidth, std::uint16_t blockHeight)
    : m_controller(std::make_shared<StatusController>())
    , m_views(std::move(views))
    , m_layout(layout)
    , m_rows(rows)
    , m_cols(cols)
    , m_blockWidth(blockWidth)
    , m_blockHeight(blockHeight) {}

void Quilt::setStatusController(const std::shared_ptr<StatusController>& controller) {
    m_controller = controller;
}

// Index counts along a row first, then on to the next row. With 3 rows, 4 columns and blocks of
// 100 x 50, index 1 is r 0, c 1: TopDown puts it at (100, 0), BottomUp in row 2 at (100, 100).
Window<unsigned int> Quilt::block(unsigned int index) const {
    const unsigned int r = index / m_cols, c = index % m_cols;
    // The subtraction is unsigned, so an index of rows x cols or more would wrap to a huge row in
    // BottomUp.
    const unsigned int row = m_layout == TopDown ? r : m_rows - 1u - r;
    return Window<unsigned int>(c * m_blockWidth, row * m_blockHeight, m_blockWidth, m_blockHeight);
}

void Quilt::report(unsigned int index, unsigned int count) {
    m_controller->setStatus(
        StatusBuilder::builder()
            ->setValue(static_cast<std::uint8_t>(index * 100 / count))
            ->setDescription(QObject::tr("Generating quilt"))
            ->setMessage(QObject::tr("Processing image %1 of %2").arg(index + 1).arg(count))
            ->setInterruptible(true)
            ->setState(Status::Running)
            ->build());
}

Image Quilt::generate() {
    m_errorString.clear();
    Image quilt(unsigned(m_cols) * m_blockWidth, unsigned(m_rows) * m_blockHeight);
    if (quilt.getWidth() == 0) {
        m_errorString =
            quilt.errorString().isEmpty() ? QObject::tr("The quilt has no area") : quilt.errorString();
        return quilt;
    }
    const unsigned int n = m_views->getNumberOfImages();
    // Keeps i within block's range: 12 views on a 2 x 4 grid give 8.
    const unsigned int used = std::min(n, unsigned(m_rows) * m_cols);
    for (unsigned int i = 0; i < used; ++i) {
        // Tested only between views, so a cancel during the last one is left for the caller to
        // notice.
        if (m_controller->isInterrupted()) {
            m_controller->setStatus(StatusBuilder::builder()
                                        ->setMessage(QObject::tr("Interrupted"))
                                        ->setInterruptible(true)
                                        ->setState(Status::Interrupted)
                                        ->build());
            return quilt;
        }
        report(i, n);
        std::unique_ptr<Image> view = m_views->getImage(std::uint16_t(i));
        // A quilt missing a view is wrong, so an unreadable view stops it.
        if (view->getWidth() == 0 || view->getHeight() == 0) {
            m_errorString =
                view->errorString().isEmpty()
                    ? QObject::tr("Cannot read view %1").arg(m_views->getImageName(std::uint16_t(i)))
                    : ViewDecoder::message(m_views->getImageName(std::uint16_t(i)), view->errorString());
            return quilt;
        }
        view->scale(m_blockWidth, m_blockHeight, nullptr);
        // A failed scale is recognised by the size, and the view's own error text may be empty.
        if (view->getWidth() != m_blockWidth || view->getHeight() != m_blockHeight) {
            m_errorString =
                view->errorString().isEmpty()
                    ? QObject::tr("Cannot scale view %1").arg(m_views->getImageName(std::uint16_t(i)))
                    : view->errorString();
            return quilt;
        }
        const Window<unsigned int> target = block(i);
        quilt.composite(*view, target.getX(), target.getY());
        if (!quilt.errorString().isEmpty()) {
            m_errorString = quilt.errorString();
            return quilt;
        }
    }
    return quilt;
}
