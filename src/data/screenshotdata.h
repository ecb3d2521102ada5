#pragma once

#include "data/imagerenderingtype.h"
#include "data/sizedata.h"

#include <QObject>

// Pixel size and rendering of a simulation screenshot. Simulation part; GUI thread only.
class ScreenshotData final : public QObject {
    Q_OBJECT
public:
    ScreenshotData();

    SizeData size() const { return m_size; }
    void setSize(const SizeData& size);
    ImageRenderingType renderingType() const { return m_renderingType; }
    void setRenderingType(const ImageRenderingType& renderingType);

signals:
    void sizeChanged();
    void renderingTypeChanged();
    void saveRequest();

private:
    SizeData m_size{"", ""};
    ImageRenderingType m_renderingType;
};
