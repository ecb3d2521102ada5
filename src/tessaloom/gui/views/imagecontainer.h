#pragma once

#include <QByteArray>

// A preview fed with the encoded bytes of one picture; an empty blob shows nothing.
class ImageContainer {
public:
    virtual ~ImageContainer() = default;
    virtual void setImageBlob(const QByteArray& blob) = 0;
    virtual void reset() = 0;
};
