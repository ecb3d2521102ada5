#pragma once

#include "viewdecoder/viewdecoder.h"

#include <QList>
#include <QString>

// The colour space of a print or quilt of view files, the one every view is
// read into: the views' common space as the view decoder tells it from
// their headers. A view whose header cannot be read has no say; its read
// fails later with the reason.
class PrintSpace {
public:
    // first: the first file's header when the caller has read it already.
    static ColourProfile of(const QList<QString>& files, const ViewDecoder::Header* first = nullptr);
};
