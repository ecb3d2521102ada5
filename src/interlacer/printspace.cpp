#include "interlacer/printspace.h"

#include "viewdecoder/viewdecoder.h"

ColourProfile PrintSpace::of(const QList<QString>& files) {
    QList<ViewDecoder::Header> headers;
    for (const QString& file : files) {
        auto header = ViewDecoder::inspect(file);
        if (!header)
            continue;
        headers.append(*header);
        // The first RGB view sets the space; the views after it cannot change it.
        if (header->colours == ViewSource::Colours::Rgb)
            break;
    }
    return ViewDecoder::commonSpaceOf(headers);
}
