#pragma once

#include "data/bokehdata.h"
#include "data/depthoffielddata.h"
#include "data/mechanicalpitchtestdata.h"
#include "data/opticalpitchtestdata.h"
#include "data/printdata.h"
#include "data/quiltdata.h"
#include "data/simulationdata.h"
#include "data/stereobasedata.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

// The document the program edits: one of each part, the bookkeeping of its
// file, and whether it has unsaved edits. Every part's save request climbs to
// this object's saveRequest, which marks the project unsaved. GUI thread only.
class ProjectData final : public QObject {
    Q_OBJECT
public:
    ProjectData();

    QDateTime creationDateTime() const { return m_creationDateTime; }
    void setCreationDateTime(const QDateTime& creationDateTime) { m_creationDateTime = creationDateTime; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    bool saved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }

    std::shared_ptr<PrintData> print() const { return m_print; }
    void setPrint(const std::shared_ptr<PrintData>& print);
    std::shared_ptr<OpticalPitchTestData> opticalPitchTest() const { return m_opticalPitchTest; }
    void setOpticalPitchTest(const std::shared_ptr<OpticalPitchTestData>& opticalPitchTest);
    std::shared_ptr<MechanicalPitchTestData> mechanicalPitchTest() const { return m_mechanicalPitchTest; }
    void setMechanicalPitchTest(const std::shared_ptr<MechanicalPitchTestData>& mechanicalPitchTest);
    std::shared_ptr<StereoBaseData> stereoBase() const { return m_stereoBase; }
    void setStereoBase(const std::shared_ptr<StereoBaseData>& stereoBase);
    std::shared_ptr<DepthOfFieldData> depthOfField() const { return m_depthOfField; }
    void setDepthOfField(const std::shared_ptr<DepthOfFieldData>& depthOfField);
    std::shared_ptr<SimulationData> simulation() const { return m_simulation; }
    void setSimulation(const std::shared_ptr<SimulationData>& simulation);
    std::shared_ptr<QuiltData> quilt() const { return m_quilt; }
    void setQuilt(const std::shared_ptr<QuiltData>& quilt);
    std::shared_ptr<BokehData> bokeh() const { return m_bokeh; }
    void setBokeh(const std::shared_ptr<BokehData>& bokeh);

signals:
    void saveRequest();

private:
    // Replaces a part and relays its save requests; a null part is ignored.
    template <typename Part> bool replacePart(std::shared_ptr<Part>& held, const std::shared_ptr<Part>& part);
    void onLensOrientationChanged();

    QDateTime m_creationDateTime;
    QString m_fileName;
    bool m_saved = true;
    std::shared_ptr<PrintData> m_print;
    std::shared_ptr<OpticalPitchTestData> m_opticalPitchTest;
    std::shared_ptr<MechanicalPitchTestData> m_mechanicalPitchTest;
    std::shared_ptr<StereoBaseData> m_stereoBase;
    std::shared_ptr<DepthOfFieldData> m_depthOfField;
    std::shared_ptr<SimulationData> m_simulation;
    std::shared_ptr<QuiltData> m_quilt;
    std::shared_ptr<BokehData> m_bokeh;
};
