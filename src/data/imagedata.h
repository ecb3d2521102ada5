#pragma once

#include "data/filesdata.h"
#include "data/transitiontype.h"

#include <QObject>
#include <QString>

#include <memory>

// Blending settings of the views and the view list. Print part; GUI thread only.
class ImageData final : public QObject {
    Q_OBJECT
public:
    ImageData();

    bool autoBlend() const { return m_autoBlend; }
    void setAutoBlend(bool autoBlend);
    QString transitionCurveWeight() const { return m_transitionCurveWeight; }
    void setTransitionCurveWeight(const QString& transitionCurveWeight);
    TransitionType transitionCurveType() const { return m_transitionCurveType; }
    void setTransitionCurveType(const TransitionType& transitionCurveType);
    int sideImagesToBlend() const { return m_sideImagesToBlend; }
    void setSideImagesToBlend(int sideImagesToBlend);
    std::shared_ptr<FilesData> files() const { return m_files; }
    void setFiles(const std::shared_ptr<FilesData>& files);

signals:
    void saveRequest();
    void autoBlendChanged();
    void transitionCurveWeightChanged();
    void transitionCurveTypeChanged();
    void sideImagesToBlendChanged();

private:
    bool m_autoBlend = true;
    int m_sideImagesToBlend = 0;
    QString m_transitionCurveWeight{"1"};
    TransitionType m_transitionCurveType;
    std::shared_ptr<FilesData> m_files;
};
