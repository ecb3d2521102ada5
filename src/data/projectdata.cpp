#include "data/projectdata.h"

ProjectData::ProjectData() {
    // First receiver of the project's own save request, so the project is
    // already unsaved when the save action hears of the edit.
    connect(this, &ProjectData::saveRequest, this, [this] { m_saved = false; }, Qt::DirectConnection);
    setPrint(std::make_shared<PrintData>());
    setOpticalPitchTest(std::make_shared<OpticalPitchTestData>());
    setMechanicalPitchTest(std::make_shared<MechanicalPitchTestData>());
    setStereoBase(std::make_shared<StereoBaseData>());
    setDepthOfField(std::make_shared<DepthOfFieldData>());
    setSimulation(std::make_shared<SimulationData>());
    setQuilt(std::make_shared<QuiltData>());
    setBokeh(std::make_shared<BokehData>());
}

template <typename Part>
bool ProjectData::replacePart(std::shared_ptr<Part>& held, const std::shared_ptr<Part>& part) {
    if (!part)
        return false;
    if (held)
        disconnect(held.get(), nullptr, this, nullptr);
    held = part;
    connect(held.get(), &Part::saveRequest, this, &ProjectData::saveRequest);
    return true;
}

void ProjectData::setPrint(const std::shared_ptr<PrintData>& print) {
    if (replacePart(m_print, print))
        connect(m_print.get(), &PrintData::lensOrientationChanged, this,
                &ProjectData::onLensOrientationChanged);
}

void ProjectData::setOpticalPitchTest(const std::shared_ptr<OpticalPitchTestData>& opticalPitchTest) {
    replacePart(m_opticalPitchTest, opticalPitchTest);
}

void ProjectData::setMechanicalPitchTest(
    const std::shared_ptr<MechanicalPitchTestData>& mechanicalPitchTest) {
    replacePart(m_mechanicalPitchTest, mechanicalPitchTest);
}

void ProjectData::setStereoBase(const std::shared_ptr<StereoBaseData>& stereoBase) {
    replacePart(m_stereoBase, stereoBase);
}

void ProjectData::setDepthOfField(const std::shared_ptr<DepthOfFieldData>& depthOfField) {
    replacePart(m_depthOfField, depthOfField);
}

void ProjectData::setSimulation(const std::shared_ptr<SimulationData>& simulation) {
    replacePart(m_simulation, simulation);
}

void ProjectData::setQuilt(const std::shared_ptr<QuiltData>& quilt) { replacePart(m_quilt, quilt); }

void ProjectData::setBokeh(const std::shared_ptr<BokehData>& bokeh) { replacePart(m_bokeh, bokeh); }

// Horizontal lenticules cannot show anaglyphs: both outputs fall back to a single image.
void ProjectData::onLensOrientationChanged() {
    if (!m_print || !m_simulation)
        return;
    if (m_print->lensOrientation() != LensOrientationData::HORIZONTAL)
        return;
    if (const auto video = m_simulation->simulationVideo())
        video->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
    if (const auto screenshot = m_simulation->screenshot())
        screenshot->setRenderingType(ImageRenderingType::SINGLE_IMAGE);
}
