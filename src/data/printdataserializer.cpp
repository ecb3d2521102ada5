#include "data/printdataserializer.h"

#include "data/domvalues.h"
#include "data/imagedataserializer.h"
#include "data/printdata.h"

#include <QFile>

QDomElement PrintDataSerializer::marshal(const PrintData& data, QDomDocument& document,
                                         const QFile& file) const {
    QDomElement element = document.createElement(tagName());
    DomValues::appendText(document, element, "opticalPitch", data.opticalPitch());
    DomValues::appendText(document, element, "mechanicalPitch", data.mechanicalPitch());
    DomValues::appendText(document, element, "horizontalResolution", data.horizontalResolution());
    DomValues::appendText(document, element, "verticalResolution", data.verticalResolution());
    DomValues::appendText(document, element, "width", data.width());
    DomValues::appendText(document, element, "height", data.height());
    DomValues::appendChoice(document, element, "lensOrientation", data.lensOrientation());
    DomValues::appendChoice(document, element, "marginsPosition", data.marginsPosition());
    DomValues::appendText(document, element, "marginWidth", data.marginWidth());
    DomValues::appendText(document, element, "marginHeight", data.marginHeight());
    DomValues::appendCount(document, element, "rows", data.rows());
    DomValues::appendCount(document, element, "cols", data.cols());
    element.appendChild(ImageDataSerializer().marshal(*data.image(), document, file));
    return element;
}

std::unique_ptr<PrintData> PrintDataSerializer::unmarshal(const QDomElement& element,
                                                          const QFile& file) const {
    auto data = std::make_unique<PrintData>();
    DomValues::readText(element, "opticalPitch", *data, &PrintData::setOpticalPitch);
    DomValues::readText(element, "mechanicalPitch", *data, &PrintData::setMechanicalPitch);
    DomValues::readText(element, "horizontalResolution", *data, &PrintData::setHorizontalResolution);
    DomValues::readText(element, "verticalResolution", *data, &PrintData::setVerticalResolution);
    DomValues::readText(element, "width", *data, &PrintData::setWidth);
    DomValues::readText(element, "height", *data, &PrintData::setHeight);
    DomValues::readChoice(element, "lensOrientation", *data, &PrintData::setLensOrientation);
    DomValues::readChoice(element, "marginsPosition", *data, &PrintData::setMarginsPosition);
    DomValues::readText(element, "marginWidth", *data, &PrintData::setMarginWidth);
    DomValues::readText(element, "marginHeight", *data, &PrintData::setMarginHeight);
    DomValues::readCount(element, "rows", *data, &PrintData::setRows);
    DomValues::readCount(element, "cols", *data, &PrintData::setCols);
    const QDomElement image = element.firstChildElement(ImageDataSerializer::tagName());
    if (!image.isNull())
        data->setImage(ImageDataSerializer().unmarshal(image, file));
    return data;
}
