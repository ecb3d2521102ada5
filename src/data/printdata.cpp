/*
 * Keeps the settings of a print and announces their changes. The value setters share one pattern:
 * stop if DataField::update returns false, otherwise emit the field's signal and then saveRequest.
 * The image is a part with its own signal, which setImage forwards, so an edit inside it also
 * leads to a saveRequest of the print.
 */
#include "data/printdata.h"

#include "data/datafield.h"

PrintData::PrintData()
    : m_marginsPosition(MarginsPositionData::INSIDE)
    , m_lensOrientation(LensOrientationData::VERTICAL) {
    // Set through setImage, not in the initializer list, so that the first image gets its signal
    // connection like a later one.
    setImage(std::make_shared<ImageData>());
}

// Listeners connected directly to the field's signal run before the save is requested.
void PrintData::setOpticalPitch(const QString& opticalPitch) {
    if (!DataField::update(m_opticalPitch, opticalPitch))
        return;
    emit opticalPitchChanged();
    emit saveRequest();
}

void PrintData::setMechanicalPitch(const QString& mechanicalPitch) {
    if (!DataField::update(m_mechanicalPitch, mechanicalPitch))
        return;
    emit mechanicalPitchChanged();
    emit saveRequest();
}

void PrintData::setWidth(const QString& width) {
    if (!DataField::update(m_width, width))
        return;
    emit widthChanged();
    emit saveRequest();
}

void PrintData::setHeight(const QString& height) {
    if (!DataField::update(m_height, height))
        return;
    emit heightChanged();
    emit saveRequest();
}

void PrintData::setHorizontalResolution(const QString& horizontalResolution) {
    if (!DataField::update(m_horizontalResolution, horizontalResolution))
        return;
    emit horizontalResolutionChanged();
    emit saveRequest();
}

void PrintData::setVerticalResolution(const QString& verticalResolution) {
    if (!DataField::update(m_verticalResolution, verticalResolution))
        return;
    emit verticalResolutionChanged();
    emit saveRequest();
}

void PrintData::setMarginWidth(const QString& marginWidth) {
    if (!DataField::update(m_marginWidth, marginWidth))
        return;
    emit marginWidthChanged();
    emit saveRequest();
}

void PrintData::setMarginHeight(const QString& marginHeight) {
    if (!DataField::update(m_marginHeight, marginHeight))
        return;
    emit marginHeightChanged();
    emit saveRequest();
}

void PrintData::setMarginsPosition(const MarginsPositionData& marginsPosition) {
    if (!DataField::update(m_marginsPosition, marginsPosition))
        return;
    emit marginsPositionChanged();
    emit saveRequest();
}

void PrintData::setLensOrientation(const LensOrientationData& lensOrientation) {
    if (!DataField::update(m_lensOrientation, lensOrientation))
        return;
    emit lensOrientationChanged();
    emit saveRequest();
}

void PrintData::setRows(int rows) {
    if (!DataField::update(m_rows, rows))
        return;
    emit rowsChanged();
    emit saveRequest();
}

void PrintData::setCols(int cols) {
    if (!DataField::update(m_cols, cols))
        return;
    emit colsChanged();
    emit saveRequest();
}

// A part is never null: a null replacement is ignored.
void PrintData::setImage(const std::shared_ptr<ImageData>& image) {
    if (!image)
        return;
    // Must happen while m_image still points to the old image. Others may hold that image through
    // image(), and its edits would otherwise go on requesting saves of this print. It also keeps a
    // repeated call with the same image from connecting it twice.
    if (m_image)
        disconnect(m_image.get(), nullptr, this, nullptr);
    m_image = image;
    // Connects signal to signal. Replacing the image emits nothing by itself; only later requests
    // from the new image are passed on.
    connect(m_image.get(), &ImageData::saveRequest, this, &PrintData::saveRequest);
}
