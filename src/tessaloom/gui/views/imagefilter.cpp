#include "tessaloom/gui/views/imagefilter.h"

ImageFilter::ImageFilter(QObject* parent)
    : QObject(parent) {}

ImageFilter::~ImageFilter() = default;
