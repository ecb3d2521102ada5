#pragma once

#include <QList>

#include <memory>

class FileData;
class ImagesGenerator;

// Makes the list model's generation jobs; tests put in jobs of their own.
class ImagesGeneratorFactory {
public:
    virtual ~ImagesGeneratorFactory();
    virtual std::unique_ptr<ImagesGenerator> createImageGenerator(const QList<int>& sizes,
                                                                  const std::shared_ptr<FileData>& file);
};
