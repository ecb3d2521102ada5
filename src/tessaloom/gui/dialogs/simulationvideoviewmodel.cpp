#include "tessaloom/gui/dialogs/simulationvideoviewmodel.h"

#include "tessaloom/gui/dialogs/simulationvideoviewmodelvalidator.h"
#include "tessaloom/gui/dialogs/videoutils.h"

#include "common/geometry/lensutils.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/projectdata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
constexpr double RadiansPerDegree = 0.017453292519943295;
constexpr int DefaultFramesPerDegree = 2;
constexpr int MinFramesPerDegree = 1;
constexpr int MaxFramesPerDegree = 4;

// The setting comes from a file the user can edit: a zero would make the step
// infinite, so it is held to the range the options dialog offers.
int framesPerDegree() {
    const SessionSettings* settings = SessionSettings::instance();
    if (!settings)
        return DefaultFramesPerDegree;
    bool ok = false;
    const int value = settings->value(SessionProperties::Options::FRAMES_PER_DEGREE).toInt(&ok);
    if (!ok)
        return DefaultFramesPerDegree;
    return std::clamp(value, MinFramesPerDegree, MaxFramesPerDegree);
}

std::uint16_t toCount(qsizetype value) {
    return static_cast<std::uint16_t>(
        std::clamp<qsizetype>(value, 0, std::numeric_limits<std::uint16_t>::max()));
}
} // namespace

SimulationVideoViewModel::SimulationVideoViewModel(const std::shared_ptr<ProjectData>& project,
                                                   QObject* parent)
    : QObject(parent)
    , m_videoData(project->simulation()->simulationVideo()) {
    relaySignals();
    computeSweeps(*project);
    updateAutoFrames();
}

void SimulationVideoViewModel::relaySignals() {
    const SimulationVideoData* data = m_videoData.get();
    connect(data, &SimulationVideoData::formatChanged, this, &SimulationVideoViewModel::formatChanged);
    connect(data, &SimulationVideoData::resolutionChanged, this,
            &SimulationVideoViewModel::resolutionChanged);
    connect(data, &SimulationVideoData::backAndForthEnabledChanged, this,
            &SimulationVideoViewModel::backAndForthEnabledChanged);
    connect(data, &SimulationVideoData::renderingTypeChanged, this,
            &SimulationVideoViewModel::renderingTypeChanged);
    connect(data, &SimulationVideoData::noFlippingEnabledChanged, this,
            &SimulationVideoViewModel::noFlippingEnabledChanged);
    connect(data, &SimulationVideoData::autoFramesEnabledChanged, this,
            &SimulationVideoViewModel::autoFramesEnabledChanged);
    connect(data, &SimulationVideoData::framesChanged, this, &SimulationVideoViewModel::framesChanged);
}

void SimulationVideoViewModel::computeSweeps(const ProjectData& project) {
    const SimulationData& simulation = *project.simulation();
    const ImageData& image = *project.print()->image();

    const double step = (1.0 / framesPerDegree()) * RadiansPerDegree;
    const double distance = simulation.interlacingDistance().toDouble();
    const double angleOfView = simulation.angleOfView().toDouble() * RadiansPerDegree;
    const std::uint16_t sideImages = toCount(image.sideImagesToBlend());
    const std::uint16_t fileCount = toCount(image.files()->size());

    const double nonFlipping = LensUtils::nonFlippingAngle(angleOfView, fileCount, sideImages);
    const double eyes = VideoUtils::eyesAngle(VideoUtils::STANDARD_EYES_DISTANCE, distance);
    const double total = 2.0 * std::abs(0.5 * angleOfView);

    m_singleImageParams = VideoUtils::videoParams(total, step);
    m_singleImageNoFlippingParams = VideoUtils::videoParams(nonFlipping, step);
    m_anaglyphParams = VideoUtils::anaglyphVideoParams(total, step, eyes);
    m_anaglyphNoFlippingParams = VideoUtils::anaglyphVideoParams(nonFlipping, step, eyes);
}

VideoFormat SimulationVideoViewModel::format() const { return m_videoData->format(); }

void SimulationVideoViewModel::setFormat(const VideoFormat& format) { m_videoData->setFormat(format); }

VideoResolution SimulationVideoViewModel::resolution() const { return m_videoData->resolution(); }

void SimulationVideoViewModel::setResolution(const VideoResolution& resolution) {
    m_videoData->setResolution(resolution);
}

bool SimulationVideoViewModel::isBackAndForthEnabled() const { return m_videoData->isBackAndForthEnabled(); }

void SimulationVideoViewModel::setBackAndForthEnabled(bool enabled) {
    m_videoData->setBackAndForthEnabled(enabled);
}

ImageRenderingType SimulationVideoViewModel::renderingType() const { return m_videoData->renderingType(); }

void SimulationVideoViewModel::setRenderingType(const ImageRenderingType& renderingType) {
    if (renderingType.id() == m_videoData->renderingType().id())
        return;
    m_videoData->setRenderingType(renderingType);
    updateAutoFrames();
}

QString SimulationVideoViewModel::frames() const { return m_videoData->frames(); }

void SimulationVideoViewModel::setFrames(const QString& frames) { m_videoData->setFrames(frames); }

bool SimulationVideoViewModel::isNoFlippingEnabled() const { return m_videoData->isNoFlippingEnabled(); }

void SimulationVideoViewModel::setNoFlippingEnabled(bool enabled) {
    if (enabled == m_videoData->isNoFlippingEnabled())
        return;
    m_videoData->setNoFlippingEnabled(enabled);
    updateAutoFrames();
}

bool SimulationVideoViewModel::isAutoFramesEnabled() const { return m_videoData->isAutoFramesEnabled(); }

void SimulationVideoViewModel::setAutoFramesEnabled(bool enabled) {
    m_videoData->setAutoFramesEnabled(enabled);
}

int SimulationVideoViewModel::autoFrames() const { return m_autoParams.frames(); }

void SimulationVideoViewModel::updateAutoFrames() {
    const bool single = renderingType().id() == ImageRenderingType::SINGLE_IMAGE.id();
    const VideoParams& candidate = isNoFlippingEnabled()
                                       ? (single ? m_singleImageNoFlippingParams : m_anaglyphNoFlippingParams)
                                       : (single ? m_singleImageParams : m_anaglyphParams);
    if (candidate.frames() == m_autoParams.frames())
        return;
    m_autoParams = candidate;
    emit autoFramesChanged();
}

QStringList SimulationVideoViewModel::validate() const {
    SimulationVideoViewModelValidator validator(this);
    validator.validate();
    return validator.getErrors().messages;
}

VideoParams SimulationVideoViewModel::videoParams() const {
    if (isAutoFramesEnabled())
        return m_autoParams;
    // An automatic sweep without frames starts above zero; the typed frames
    // still sweep from left to right around the centre.
    const double start = -std::abs(m_autoParams.startAngle());
    bool ok = false;
    int count = frames().toInt(&ok, 10);
    if (!ok)
        count = 0;
    const int divisor = count >= 2 ? count - 1 : 1;
    return VideoParams(start, std::abs(2.0 * start) / divisor, count);
}
