/*
 * Holds everything that describes one print and tells listeners when it changes. Values are
 * changed through setters that emit a signal for the field and a general saveRequest; the image is
 * shared and reports its own edits through the same saveRequest. LayoutUtils reads the size and
 * margins from here to work out the page.
 */
#pragma once

#include "data/imagedata.h"
#include "data/lensorientationdata.h"
#include "data/marginspositiondata.h"

#include <QObject>
#include <QString>

#include <memory>

// The print the interlacer produces: lens sheet, printer, page, copies and the
// views. Numbers are typed texts in C-locale form, lengths in inches.
// Project part; GUI thread only.
class PrintData final : public QObject {
    Q_OBJECT
public:
    // Starts with margins inside, vertical lenses, one copy and a new image; the texts stay empty.
    PrintData();

    QString opticalPitch() const { return m_opticalPitch; }
    void setOpticalPitch(const QString& opticalPitch);
    QString mechanicalPitch() const { return m_mechanicalPitch; }
    void setMechanicalPitch(const QString& mechanicalPitch);
    QString width() const { return m_width; }
    void setWidth(const QString& width);
    QString height() const { return m_height; }
    void setHeight(const QString& height);
    QString horizontalResolution() const { return m_horizontalResolution; }
    void setHorizontalResolution(const QString& horizontalResolution);
    QString verticalResolution() const { return m_verticalResolution; }
    void setVerticalResolution(const QString& verticalResolution);
    QString marginWidth() const { return m_marginWidth; }
    void setMarginWidth(const QString& marginWidth);
    QString marginHeight() const { return m_marginHeight; }
    void setMarginHeight(const QString& marginHeight);
    // Returned by value, so changing the copy does not touch the print; use the setter.
    MarginsPositionData marginsPosition() const { return m_marginsPosition; }
    void setMarginsPosition(const MarginsPositionData& marginsPosition);
    LensOrientationData lensOrientation() const { return m_lensOrientation; }
    void setLensOrientation(const LensOrientationData& lensOrientation);
    int rows() const { return m_rows; }
    void setRows(int rows);
    int cols() const { return m_cols; }
    void setCols(int cols);
    // Shares ownership, so a caller can edit the image in place and may keep it alive after the
    // print has replaced it.
    std::shared_ptr<ImageData> image() const { return m_image; }
    void setImage(const std::shared_ptr<ImageData>& image);

signals:
    // Comes from the value setters and, forwarded, from the current image.
    void saveRequest();
    void opticalPitchChanged();
    void mechanicalPitchChanged();
    void widthChanged();
    void heightChanged();
    void horizontalResolutionChanged();
    void verticalResolutionChanged();
    void marginWidthChanged();
    void marginHeightChanged();
    void marginsPositionChanged();
    void lensOrientationChanged();
    void rowsChanged();
    void colsChanged();
    // Commit signals: emitted by the panels after an edit, never by the print.
    void dataChanged();
    void layoutChanged();

private:
    // Empty until set. LayoutUtils counts an empty width or height as 0, so a new print has no
    // usable page yet.
    QString m_opticalPitch;
    QString m_mechanicalPitch;
    QString m_width;
    QString m_height;
    QString m_horizontalResolution;
    QString m_verticalResolution;
    QString m_marginWidth;
    QString m_marginHeight;
    // This and the lens orientation are copied from static constants built at program start, so a
    // PrintData should not itself be a static object: it could copy them before they exist.
    MarginsPositionData m_marginsPosition;
    LensOrientationData m_lensOrientation;
    // One row and one column make a single copy.
    int m_rows = 1;
    int m_cols = 1;
    // Replace it only through setImage, which moves the signal connection along with the pointer;
    // a direct assignment would lose the new image's save requests.
    std::shared_ptr<ImageData> m_image;
};
