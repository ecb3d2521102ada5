#pragma once

#include "viewdecoder/colour/colourprofile.h"

#include <QList>
#include <QString>

// The colour space of a print or quilt of view files, the one every view is
// read into: the views' common space as the view decoder tells it from
// their headers. A view whose header cannot be read has no say; its read
// fails later with the reason.
class PrintSpace {
public:
    static ColourProfile of(const QList<QString>& files);
};
