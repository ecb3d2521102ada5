#include "data/dataserializer.h"

#include "data/projectdata.h"
#include "data/projectdataserializer.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

std::unique_ptr<ProjectData> DataSerializer::createDefaultProject() {
    auto project = std::make_unique<ProjectData>();
    project->setCreationDateTime(QDateTime::currentDateTime());
    return project;
}

std::unique_ptr<ProjectData> DataSerializer::loadProject(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QDomDocument document;
    if (!document.setContent(&file))
        return nullptr;
    std::unique_ptr<ProjectData> project = DataSerializer().unmarshalProject(document, file);
    if (project)
        project->setFileName(file.fileName());
    return project;
}

bool DataSerializer::saveProject(const ProjectData& project, QFile& file) {
    QDomDocument document;
    document.appendChild(ProjectDataSerializer().marshal(project, document, file));
    const QString text = document.toString(1);
    // XML cannot carry control characters (a file name may hold one); a file
    // written with them would never open again, so the save fails instead.
    if (!QDomDocument().setContent(text))
        return false;
    const QByteArray bytes = text.toUtf8();

    QSaveFile target(file.fileName());
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

std::unique_ptr<ProjectData> DataSerializer::unmarshalProject(const QDomDocument& document,
                                                              const QFile& file) const {
    const QDomElement root = document.firstChildElement(ProjectDataSerializer::tagName());
    if (root.isNull())
        return nullptr;
    return ProjectDataSerializer().unmarshal(root, file);
}
