#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh working folder for one test: the model service searches
// "models/<model file>" relative to it, so each test decides what it finds.
class ModelFolder final {
public:
    ModelFolder();
    ~ModelFolder();
    ModelFolder(const ModelFolder&) = delete;
    ModelFolder& operator=(const ModelFolder&) = delete;

    // Where the service finds the model ("<folder>/models/<model file>").
    QString modelPath() const;
    bool writeModel(const QString& kind) const;
    bool writeText(const QByteArray& text) const;
    bool makeFolder() const;
    void removeModel() const;
    QString path() const;

private:
    QTemporaryDir m_folder;
    QString m_previousCurrent;
};
