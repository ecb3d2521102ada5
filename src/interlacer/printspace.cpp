#include "interlacer/printspace.h"

ColourProfile PrintSpace::of(const QList<QString>& files, const ViewDecoder::Header* first) {
    QList<ViewDecoder::Header> headers;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Reading a tagged header parses its profile: not twice.
        auto header = i == 0 && first ? std::expected<ViewDecoder::Header, QString>(*first)
                                      : ViewDecoder::inspect(files[i]);
        if (!header)
            continue;
        headers.append(*header);
        // The first RGB view sets the space; the views after it cannot change it.
        if (header->colours == ViewSource::Colours::Rgb)
            break;
    }
    return ViewDecoder::commonSpaceOf(headers);
}
