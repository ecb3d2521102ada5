#include "data/simulationdataserializer.h"

#include "data/datautils.h"
#include "data/domvalues.h"
#include "data/screenshotdataserializer.h"
#include "data/simulationdata.h"
#include "data/simulationvideodataserializer.h"

#include <QFile>

QDomElement SimulationDataSerializer::marshal(const SimulationData& data, QDomDocument& document,
                                              const QFile& file) const {
    QDomElement element = document.createElement(tagName());
    const QString folder = DataUtils::projectFolder(file);
    DomValues::appendText(document, element, "inputImageFileName",
                          DataUtils::toRelativeFilePath(data.inputImageFileName(), folder));
    DomValues::appendText(document, element, "angleOfView", data.angleOfView());
    DomValues::appendText(document, element, "interlacingDistance", data.interlacingDistance());
    DomValues::appendText(document, element, "borderSize", data.borderSize());
    DomValues::appendText(document, element, "borderColor", data.borderColor());
    DomValues::appendText(document, element, "backgroundColor", data.backgroundColor());
    DomValues::appendSwitch(document, element, "registrationVisibility", data.isRegistrationVisible());
    element.appendChild(ScreenshotDataSerializer().marshal(*data.screenshot(), document));
    element.appendChild(SimulationVideoDataSerializer().marshal(*data.simulationVideo(), document));
    return element;
}

std::unique_ptr<SimulationData> SimulationDataSerializer::unmarshal(const QDomElement& element,
                                                                    const QFile& file) const {
    auto data = std::make_unique<SimulationData>();
    const QString folder = DataUtils::projectFolder(file);
    if (const auto inputImage = DomValues::text(element, "inputImageFileName"))
        data->setInputImageFileName(DataUtils::toAbsoluteFilePath(*inputImage, folder));
    DomValues::readText(element, "angleOfView", *data, &SimulationData::setAngleOfView);
    DomValues::readText(element, "interlacingDistance", *data, &SimulationData::setInterlacingDistance);
    DomValues::readText(element, "borderSize", *data, &SimulationData::setBorderSize);
    DomValues::readText(element, "borderColor", *data, &SimulationData::setBorderColor);
    DomValues::readText(element, "backgroundColor", *data, &SimulationData::setBackgroundColor);
    DomValues::readSwitch(element, "registrationVisibility", *data, &SimulationData::setRegistrationVisible);
    const QDomElement screenshot = element.firstChildElement(ScreenshotDataSerializer::tagName());
    if (!screenshot.isNull())
        data->setScreenshot(ScreenshotDataSerializer().unmarshal(screenshot));
    const QDomElement video = element.firstChildElement(SimulationVideoDataSerializer::tagName());
    if (!video.isNull())
        data->setSimulationVideo(SimulationVideoDataSerializer().unmarshal(video));
    return data;
}
