#pragma once

#include <QByteArray>

// Receives the encoded left and right views of an anaglyph; an empty blob means no view.
class AnaglyphImageContainer {
public:
    virtual ~AnaglyphImageContainer() = default;
    virtual void setRightImageBlob(const QByteArray& blob) = 0;
    virtual void setLeftImageBlob(const QByteArray& blob) = 0;
    virtual void reset() = 0;
};
