#include "data/filesdataserializer.h"

#include "data/datautils.h"
#include "data/domvalues.h"
#include "data/filesdata.h"

#include <QDir>
#include <QFile>

namespace {
const QString fileTag = QStringLiteral("file");
const QString enabledAttribute = QStringLiteral("enabled");
} // namespace

QDomElement FilesDataSerializer::marshal(const FilesData& data, QDomDocument& document,
                                         const QFile& file) const {
    QDomElement element = document.createElement(tagName());
    const QString folder = DataUtils::projectFolder(file);
    for (const auto& view : data) {
        QDomElement viewElement = document.createElement(fileTag);
        viewElement.setAttribute(enabledAttribute, view->isEnabled() ? "true" : "false");
        viewElement.appendChild(
            document.createTextNode(DataUtils::toRelativeFilePath(view->filePath(), folder)));
        element.appendChild(viewElement);
    }
    return element;
}

// Only "file" elements are views; comments and other elements are skipped.
std::unique_ptr<FilesData> FilesDataSerializer::unmarshal(const QDomElement& element,
                                                          const QFile& file) const {
    auto data = std::make_unique<FilesData>();
    const QString folder = DataUtils::projectFolder(file);
    for (QDomElement viewElement = element.firstChildElement(fileTag); !viewElement.isNull();
         viewElement = viewElement.nextSiblingElement(fileTag)) {
        const QString path = QDir::fromNativeSeparators(viewElement.text());
        auto view = std::make_shared<FileData>();
        view->setFilePath(DataUtils::toAbsoluteFilePath(path, folder));
        view->setFileName(path.section('/', -1));
        view->setEnabled(!viewElement.hasAttribute(enabledAttribute) ||
                         DomValues::toSwitch(viewElement.attribute(enabledAttribute)));
        data->append(view);
    }
    return data;
}
