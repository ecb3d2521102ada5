#include "data/sizedata.h"

SizeData::SizeData(const QString& width, const QString& height)
    : m_width(width)
    , m_height(height) {}
