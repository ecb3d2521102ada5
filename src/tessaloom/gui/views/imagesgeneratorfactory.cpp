#include "tessaloom/gui/views/imagesgeneratorfactory.h"

#include "tessaloom/gui/views/imagesgenerator.h"

ImagesGeneratorFactory::~ImagesGeneratorFactory() = default;

std::unique_ptr<ImagesGenerator>
ImagesGeneratorFactory::createImageGenerator(const QList<int>& sizes, const std::shared_ptr<FileData>& file) {
    return std::make_unique<ImagesGenerator>(sizes, file);
}
