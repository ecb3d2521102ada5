#include "data/dataserializer.h"

#include "data/projectdata.h"
#include "data/projectdataserializer.h"

#include "common/safesavefile.h"

#include <QDateTime>
#include <QFile>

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

bool DataSerializer::saveProject(const ProjectData& project, QFile& file, QString* cause) {
    QDomDocument document;
    document.appendChild(ProjectDataSerializer().marshal(project, document, file));
    const QString text = document.toString(1);
    // XML cannot carry control characters (a file name may hold one); a file
    // written with them would never open again, so the save fails instead.
    if (!QDomDocument().setContent(text)) {
        if (cause)
            *cause = QObject::tr("the project holds characters that a project file cannot store");
        return false;
    }
    const QByteArray bytes = text.toUtf8();

    // The previous file stays whole until the disk has confirmed the new one.
    SafeSaveFile target(file.fileName());
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        if (cause)
            *cause = target.errorString();
        return false;
    }
    return true;
}

std::unique_ptr<ProjectData> DataSerializer::unmarshalProject(const QDomDocument& document,
                                                              const QFile& file) const {
    const QDomElement root = document.firstChildElement(ProjectDataSerializer::tagName());
    if (root.isNull())
        return nullptr;
    return ProjectDataSerializer().unmarshal(root, file);
}
