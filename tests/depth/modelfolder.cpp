/*
 * Gives a test a temporary working directory with an empty "models" folder and puts a model, plain
 * text or a folder at the model path. The current directory belongs to the whole process, so the
 * destructor restores the former one.
 */
#include "depth/modelfolder.h"

#include "depth/testmodels.h"

#include "depth/depthestimatorservice.h"

#include <QDir>
#include <QFile>

ModelFolder::ModelFolder()
    : m_previousCurrent(QDir::currentPath()) {
    QDir(m_folder.path()).mkpath("models");
    QDir::setCurrent(m_folder.path());
}

ModelFolder::~ModelFolder() { QDir::setCurrent(m_previousCurrent); }

QString ModelFolder::modelPath() const {
    return m_folder.filePath(QString("models/") + DepthEstimatorService::MODEL_FILE_NAME);
}

bool ModelFolder::writeModel(const QString& kind) const {
    removeModel();
    return TestModels::write(kind, modelPath());
}

bool ModelFolder::writeText(const QByteArray& text) const {
    removeModel();
    QFile file(modelPath());
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool ModelFolder::makeFolder() const {
    removeModel();
    return QDir().mkpath(modelPath());
}

// Handles both a file and a folder at that path, so the writers can start from an empty place
// whatever came before.
void ModelFolder::removeModel() const {
    QFile::remove(modelPath());
    QDir(modelPath()).removeRecursively();
}

QString ModelFolder::path() const { return m_folder.path(); }
