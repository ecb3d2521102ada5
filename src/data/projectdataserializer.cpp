#include "data/projectdataserializer.h"

#include "data/bokehdataserializer.h"
#include "data/depthoffielddataserializer.h"
#include "data/mechanicalpitchtestdataserializer.h"
#include "data/opticalpitchtestdataserializer.h"
#include "data/printdataserializer.h"
#include "data/projectdata.h"
#include "data/quiltdataserializer.h"
#include "data/simulationdataserializer.h"
#include "data/stereobasedataserializer.h"

#include <QDateTime>
#include <QFile>

namespace {

const QString createdAttribute = QStringLiteral("created");

// Reads the part's element when there is one and hands the new part to the
// project; a missing element keeps the project's default part.
template <typename Serializer, typename Part>
void readPart(const QDomElement& element, const QFile& file, ProjectData& project,
              void (ProjectData::*setPart)(const std::shared_ptr<Part>&)) {
    const QDomElement partElement = element.firstChildElement(Serializer::tagName());
    if (partElement.isNull())
        return;
    const Serializer serializer;
    if constexpr (requires { serializer.unmarshal(partElement, file); })
        (project.*setPart)(serializer.unmarshal(partElement, file));
    else
        (project.*setPart)(serializer.unmarshal(partElement));
}

} // namespace

QDomElement ProjectDataSerializer::marshal(const ProjectData& project, QDomDocument& document,
                                           const QFile& file) const {
    QDomElement element = document.createElement(tagName());
    element.setAttribute(createdAttribute, project.creationDateTime().toString(Qt::ISODate));
    element.appendChild(QuiltDataSerializer().marshal(*project.quilt(), document));
    element.appendChild(
        OpticalPitchTestDataSerializer().marshal(*project.opticalPitchTest(), document, file));
    element.appendChild(
        MechanicalPitchTestDataSerializer().marshal(*project.mechanicalPitchTest(), document, file));
    element.appendChild(StereoBaseDataSerializer().marshal(*project.stereoBase(), document, file));
    element.appendChild(DepthOfFieldDataSerializer().marshal(*project.depthOfField(), document, file));
    element.appendChild(PrintDataSerializer().marshal(*project.print(), document, file));
    element.appendChild(SimulationDataSerializer().marshal(*project.simulation(), document, file));
    element.appendChild(BokehDataSerializer().marshal(*project.bokeh(), document, file));
    return element;
}

// Parts are complete before the project takes them, so reading raises no
// save request on the project.
std::unique_ptr<ProjectData> ProjectDataSerializer::unmarshal(const QDomElement& element,
                                                              const QFile& file) const {
    auto project = std::make_unique<ProjectData>();
    const QString created = element.attribute(createdAttribute);
    if (!created.isEmpty()) {
        // The file keeps whole seconds; a hand-written fraction would not survive the next save.
        QDateTime time = QDateTime::fromString(created, Qt::ISODate);
        if (time.isValid())
            time = time.addMSecs(-time.time().msec());
        project->setCreationDateTime(time);
    }
    readPart<QuiltDataSerializer>(element, file, *project, &ProjectData::setQuilt);
    readPart<OpticalPitchTestDataSerializer>(element, file, *project, &ProjectData::setOpticalPitchTest);
    readPart<MechanicalPitchTestDataSerializer>(element, file, *project,
                                                &ProjectData::setMechanicalPitchTest);
    readPart<StereoBaseDataSerializer>(element, file, *project, &ProjectData::setStereoBase);
    readPart<DepthOfFieldDataSerializer>(element, file, *project, &ProjectData::setDepthOfField);
    readPart<PrintDataSerializer>(element, file, *project, &ProjectData::setPrint);
    readPart<SimulationDataSerializer>(element, file, *project, &ProjectData::setSimulation);
    readPart<BokehDataSerializer>(element, file, *project, &ProjectData::setBokeh);
    return project;
}
