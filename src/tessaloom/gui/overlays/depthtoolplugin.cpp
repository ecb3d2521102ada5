#include "tessaloom/gui/overlays/depthtoolplugin.h"

#include "common/pagelayout.h"
#include "common/sessionproperties.h"
#include "common/sessionsettings.h"
#include "data/fieldchecks.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/layoututils.h"
#include "data/lengthunitdata.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "data/simulationdata.h"
#include "interlacer/stereoutils.h"
#include "tessaloom/gui/overlays/plugindrawingutils.h"
#include "tessaloom/gui/overlays/rulermarker.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

const QColor RED(0xFF, 0x00, 0x00);
const QColor CYAN(0x00, 0xFF, 0xFF);
const QColor RULER_RED(0xFF, 0x00, 0x00, 0x40);
const QColor RULER_CYAN(0x00, 0xFF, 0xFF, 0x40);
const QColor HOVER_OUTER(0x00, 0x00, 0x00, 0x40);
const QColor RULER_GRAY(0xA0, 0xA0, 0xA4);

constexpr double WHEEL_STEP = 0.1;
constexpr double CONTROL_WHEEL_STEP = 0.5;

// Rounds halves away from zero; a value outside the int range is no pixel.
std::optional<int> toPixel(double value) {
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<int>::max() / 2))
        return std::nullopt;
    return static_cast<int>(std::lround(value));
}

std::optional<int> truncToPixel(double value) {
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<int>::max() / 2))
        return std::nullopt;
    return static_cast<int>(std::trunc(value));
}

QPoint roundedPosition(const QPointF& position) {
    return {toPixel(position.x()).value_or(0), toPixel(position.y()).value_or(0)};
}

// A projection that did not come out as a pixel: the shape is left out.
const QPoint NO_POINT(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());

} // namespace

double DepthToolPlugin::Geometry::camera(int row) const {
    const double spread = views - 1 - disabled;
    return ((row - disabled / 2.0) / spread - 0.5) * stereoBase;
}

DepthToolPlugin::DepthToolPlugin(QObject* parent)
    : ImageWidgetPlugin(parent)
    , m_wheelTimer(new QTimer(this)) {
    m_wheelTimer->setSingleShot(true);
    connect(m_wheelTimer, &QTimer::timeout, this, [this] {
        m_state = IDLE;
        if (m_imageWidget)
            m_imageWidget->setCursor(Qt::ArrowCursor);
        repaint();
    });
    if (SessionSettings* settings = SessionSettings::instance()) {
        connect(settings, &SessionSettings::valueChanged, this, [this](const QString& key) {
            if (key == SessionProperties::Options::LENGTH_UNIT)
                repaint();
        });
    }
    createActions();
}

DepthToolPlugin::~DepthToolPlugin() = default;

void DepthToolPlugin::createActions() {
    m_toggleAction = new QAction(this);
    m_toggleAction->setCheckable(true);
    m_toggleAction->setIcon(QIcon::fromTheme("depth-tool"));
    m_toggleAction->setToolTip(tr("Depth tool"));

    m_resetAction = new QAction(this);
    m_resetAction->setIcon(QIcon::fromTheme("depth-tool-reset"));
    m_resetAction->setToolTip(tr("Reset"));
    m_resetAction->setVisible(false);

    m_rulerAction = new QAction(this);
    m_rulerAction->setCheckable(true);
    m_rulerAction->setIcon(QIcon::fromTheme("measure-tool"));
    m_rulerAction->setToolTip(tr("3D Ruler"));
    m_rulerAction->setVisible(false);

    m_actions = {m_toggleAction, m_resetAction, m_rulerAction};
    connect(m_toggleAction, &QAction::triggered, this, [this] {
        setEnabled(!isEnabled());
        m_resetAction->setVisible(isEnabled());
        m_rulerAction->setVisible(isEnabled());
    });
    connect(m_resetAction, &QAction::triggered, this, &DepthToolPlugin::reset);
    connect(m_rulerAction, &QAction::triggered, this, [this] {
        m_rulerEnabled = m_rulerAction->isChecked();
        repaint();
    });
}

void DepthToolPlugin::setModel(const std::shared_ptr<ProjectData>& model) {
    if (m_connectedPrint)
        disconnect(m_connectedPrint.get(), nullptr, this, nullptr);
    m_model = model;
    m_connectedPrint = m_model ? m_model->print() : nullptr;
    if (m_connectedPrint) {
        connect(m_connectedPrint.get(), &PrintData::dataChanged, this, &DepthToolPlugin::reset);
        connect(m_connectedPrint.get(), &PrintData::lensOrientationChanged, this, &DepthToolPlugin::reset);
    }
    m_validator.setModel(m_model);
    reset();
}

void DepthToolPlugin::setLeftIndex(int row) { m_leftIndex = row; }

void DepthToolPlugin::setRightIndex(int row) { m_rightIndex = row; }

void DepthToolPlugin::setMaxParallax(int maxParallax) {
    m_maxParallax = std::clamp(maxParallax, MIN_MAX_PARALLAX, MAX_MAX_PARALLAX);
}

void DepthToolPlugin::reset() {
    if (!m_model)
        return;
    m_validator.validate();
    const double width = LayoutUtils::convert(*m_model->print()).getTotalWidth();
    m_crosses[0] = {-width / 4.0, 0.0, 0.0};
    m_crosses[1] = {width / 4.0, 0.0, 0.0};
    m_activeCross = 0;
    repaint();
}

int DepthToolPlugin::enabledViews() const {
    if (!m_model)
        return 0;
    const std::shared_ptr<FilesData> files = m_model->print()->image()->files();
    return static_cast<int>(files->size()) - files->getTotalDisabledImages();
}

bool DepthToolPlugin::isValid() const {
    if (!m_model)
        return true;
    return m_validator.isValid() && enabledViews() >= 2;
}

ErrorReport DepthToolPlugin::getErrors() const {
    ErrorReport report{m_validator.getErrors().messages, tr("Depth Tool requirements")};
    const QString tooFewViews = DepthToolValidator::tr("Minimum 2 images required.");
    if (m_model && enabledViews() < 2 && !report.messages.contains(tooFewViews))
        report.messages.append(tr("Minimum 2 enabled images required."));
    return report;
}

std::optional<DepthToolPlugin::Geometry> DepthToolPlugin::geometry() const {
    if (!m_model)
        return std::nullopt;
    const PrintData& print = *m_model->print();
    const SimulationData& simulation = *m_model->simulation();
    const std::shared_ptr<FilesData> files = print.image()->files();
    Geometry result;
    result.distance = FieldChecks::toNumberOrZero(simulation.interlacingDistance());
    const double angle = FieldChecks::toNumberOrZero(simulation.angleOfView()) * std::numbers::pi / 180.0;
    result.stereoBase = StereoUtils::simplifiedStereoBase(angle, result.distance);
    result.depthPerLens =
        StereoUtils::lenticularDepthOfField(FieldChecks::toNumberOrZero(print.opticalPitch()),
                                            FieldChecks::toNumberOrZero(print.horizontalResolution()), angle);
    result.views = static_cast<int>(files->size());
    result.disabled = files->getTotalDisabledImages();
    const bool usable = result.distance > 0.0 && std::isfinite(result.distance) && result.stereoBase > 0.0 &&
                        std::isfinite(result.stereoBase) && result.depthPerLens > 0.0 &&
                        std::isfinite(result.depthPerLens) && result.views - 1 - result.disabled > 0;
    return usable ? std::optional(result) : std::nullopt;
}

double DepthToolPlugin::parallaxToDepth(double parallax) const {
    const std::optional<Geometry> g = geometry();
    return g ? parallax * g->depthPerLens : 0.0;
}

double DepthToolPlugin::depthToParallax(double depth) const {
    const std::optional<Geometry> g = geometry();
    return g ? depth / g->depthPerLens : 0.0;
}

QSize DepthToolPlugin::pictureSize() const {
    if (!m_imageWidget)
        return {};
    // The label lays the picture out in device-independent pixels, and so must the overlay.
    return m_imageWidget->pixmap().deviceIndependentSize().toSize();
}

bool DepthToolPlugin::hasPage() const {
    if (!m_model)
        return false;
    const PageLayout page = LayoutUtils::convert(*m_model->print());
    const QSize picture = pictureSize();
    return page.getTotalWidth() > 0.0 && page.getTotalHeight() > 0.0 && picture.width() > 0 &&
           picture.height() > 0;
}

bool DepthToolPlugin::canInteract() const { return m_model && m_imageWidget && hasPage() && geometry(); }

DepthToolPlugin::Location2D DepthToolPlugin::findCrossProjection(const Location3D& cross, int row) const {
    const std::optional<Geometry> g = geometry();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At or behind the cameras' line the line of sight never meets the print.
    if (!g || !(cross.z < g->distance))
        return {nan, nan};
    const double camera = g->camera(row);
    return {cross.x - (camera - cross.x) * cross.z / (g->distance - cross.z), cross.y};
}

QPoint DepthToolPlugin::locationToPoint(const Location2D& location) const {
    if (!hasPage())
        return NO_POINT;
    const PageLayout page = LayoutUtils::convert(*m_model->print());
    const QSize picture = pictureSize();
    const std::optional<int> x = truncToPixel((location.x / page.getTotalWidth() + 0.5) * picture.width());
    const std::optional<int> y = truncToPixel((location.y / page.getTotalHeight() + 0.5) * picture.height());
    if (!x || !y)
        return NO_POINT;
    return {*x + (m_imageWidget->width() - picture.width()) / 2,
            *y + (m_imageWidget->height() - picture.height()) / 2};
}

std::optional<int> DepthToolPlugin::findClosestCross() const {
    std::optional<int> closest;
    double best = CROSS_GRAB_DISTANCE;
    for (int i = 0; i < m_crosses.size(); ++i) {
        const Location2D left = findCrossProjection(m_crosses[i], m_leftIndex);
        const Location2D right = findCrossProjection(m_crosses[i], m_rightIndex);
        const QPoint mid = locationToPoint({(left.x + right.x) / 2.0, (left.y + right.y) / 2.0});
        if (mid == NO_POINT)
            continue;
        const double distance =
            std::hypot(double(mid.x() - m_lastMousePosition.x()), double(mid.y() - m_lastMousePosition.y()));
        if (distance < best) {
            best = distance;
            closest = i;
        }
    }
    return closest;
}

void DepthToolPlugin::updateCrossLocation(int target) {
    const std::optional<Geometry> g = geometry();
    if (!g)
        return;
    const double mid = (g->camera(m_leftIndex) + g->camera(m_rightIndex)) / 2.0;
    const double x0 = m_startLocation.x + m_moveOffset.x;
    const double z0 = m_startLocation.z;
    if (!(z0 < g->distance))
        return;
    const double parallax =
        std::clamp((z0 + m_depthOffset) / g->depthPerLens, -double(m_maxParallax), double(m_maxParallax));
    const double z = std::min(parallax * g->depthPerLens, MAX_DEPTH_SHARE * g->distance);
    m_depthOffset = z - z0;
    m_crosses[target] = {x0 - (x0 - mid) * (z - z0) / (g->distance - z0), m_startLocation.y + m_moveOffset.y,
                         z};
}

double DepthToolPlugin::getDepthControllerValue(const QMouseEvent* event) const {
    const QRect area = getVisibleArea();
    const int height = area.bottom() - area.top() + 1;
    if (height <= 0)
        return 0.0;
    const int y = toPixel(event->position().y()).value_or(area.top());
    return std::clamp(static_cast<double>(2 * (y - area.top()) - height) / height, -1.0, 1.0);
}

QString DepthToolPlugin::formatLength(double inches) const {
    const SessionSettings* settings = SessionSettings::instance();
    const QString name =
        settings ? settings->value(SessionProperties::Options::LENGTH_UNIT).toString() : QString();
    const LengthUnitData unit = LengthUnitData::getByName(name);
    return QString::number(unit.fromInches(inches), 'f', 3) + " " + unit.label();
}

QPoint DepthToolPlugin::hostPosition(const QMouseEvent* event) const {
    return m_imageWidget->mapFromGlobal(event->globalPosition()).toPoint();
}

void DepthToolPlugin::startDrag(InteractionState state) {
    m_state = state;
    m_imageWidget->setCursor(Qt::BlankCursor);
    m_imageWidget->panningAllowed = false;
    m_startLocation = m_crosses[m_activeCross];
    m_moveOffset = {};
    m_depthOffset = 0.0;
}

void DepthToolPlugin::endWheel() {
    m_wheelTimer->stop();
    m_state = IDLE;
    m_imageWidget->setCursor(Qt::ArrowCursor);
}

void DepthToolPlugin::mousePressEvent(QMouseEvent* event) {
    if (!canInteract())
        return;
    if (event->button() != Qt::LeftButton) {
        repaint();
        return;
    }
    m_wheelTimer->stop();
    m_pressPosition = hostPosition(event);
    QRect strip = getVisibleArea();
    strip.setRight(strip.left() + RULER_STRIP_WIDTH - 1);
    if (strip.contains(roundedPosition(event->position()))) {
        startDrag(DEPTH);
        repaint();
        return;
    }
    if (const std::optional<int> cross = findClosestCross()) {
        m_activeCross = *cross;
        startDrag(MOVE);
    }
    repaint();
}

void DepthToolPlugin::mouseMoveEvent(QMouseEvent* event) {
    if (!canInteract())
        return;
    const QPoint position = roundedPosition(event->position());
    if (position == m_lastMousePosition)
        return;
    m_lastMousePosition = position;
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    if (m_state == MOVE && leftHeld) {
        const PageLayout page = LayoutUtils::convert(*m_model->print());
        const QSize picture = pictureSize();
        const QPoint pointer = hostPosition(event);
        m_moveOffset.x = (pointer.x() - m_pressPosition.x()) * page.getTotalWidth() / picture.width();
        m_moveOffset.y = (pointer.y() - m_pressPosition.y()) * page.getTotalHeight() / picture.height();
        updateCrossLocation(m_activeCross);
    } else if (m_state == DEPTH && leftHeld) {
        const double value = getDepthControllerValue(event);
        const double startParallax = depthToParallax(m_startLocation.z);
        m_depthOffset = parallaxToDepth((value - startParallax / m_maxParallax) * m_maxParallax);
        updateCrossLocation(m_activeCross);
    } else {
        endWheel();
    }
    m_imageWidget->update();
}

void DepthToolPlugin::mouseReleaseEvent(QMouseEvent* event) {
    // A drag whose picture or page went away still ends, so panning and the pointer come back.
    if (!m_model || !m_imageWidget || (!canInteract() && m_state == IDLE))
        return;
    m_imageWidget->setCursor(Qt::ArrowCursor);
    m_imageWidget->panningAllowed = true;
    if (m_state == DEPTH) {
        // Back to the press column, so the pointer reappears where the drag began.
        const QPoint column = m_imageWidget->mapToGlobal(m_pressPosition);
        QCursor::setPos(column.x(), toPixel(event->globalPosition().y()).value_or(column.y()));
    }
    m_state = IDLE;
    repaint();
}

void DepthToolPlugin::wheelEvent(QWheelEvent* event) {
    if (!canInteract())
        return;
    const std::optional<int> cross = findClosestCross();
    if (!cross) {
        // Left unaccepted: the preview zooms instead.
        repaint();
        return;
    }
    m_activeCross = *cross;
    double base = m_depthOffset;
    if (m_state == IDLE || m_state == WHEEL) {
        m_state = WHEEL;
        m_imageWidget->setCursor(Qt::BlankCursor);
        m_wheelTimer->start(WHEEL_TIMEOUT_MS);
        m_startLocation = m_crosses[m_activeCross];
        m_moveOffset = {};
        base = 0.0;
    }
    const int delta = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    const double size = event->modifiers().testFlag(Qt::ControlModifier) ? CONTROL_WHEEL_STEP : WHEEL_STEP;
    const double step = delta < 0 ? size : -size;
    m_depthOffset = base + parallaxToDepth(step);
    updateCrossLocation(m_activeCross);
    event->accept();
    repaint();
}

void DepthToolPlugin::paintCross(QPainter& painter, const Location3D& cross, int index, const QPoint& left,
                                 const QPoint& right) {
    if (left == NO_POINT || right == NO_POINT)
        return;
    const bool hovered =
        m_lastMousePosition.x() > RULER_STRIP_WIDTH && m_state == IDLE && findClosestCross() == index;
    if (hovered) {
        PluginDrawingUtils::drawSelectionCircle(
            &painter, (left.x() + right.x()) / 2, (left.y() + right.y()) / 2,
            static_cast<int>(CROSS_GRAB_DISTANCE), HOVER_OUTER, Qt::white);
    }
    const QString label = formatLength(cross.z);
    const bool active = index == m_activeCross;
    PluginDrawingUtils::drawCross(&painter, right.x(), right.y(), label, RED, CYAN, active);
    PluginDrawingUtils::drawCross(&painter, left.x(), left.y(), label, CYAN, RED, active);
}

void DepthToolPlugin::paintParallaxRuler(QPainter& painter, const QFont& font) {
    painter.setFont(font);
    // Along what is on screen; the paint event's rectangle may be a repainted piece only.
    const QRect area = getVisibleArea();
    const int top = area.top();
    const int height = area.bottom() - top + 1;
    const double maximum = m_maxParallax;
    QList<RulerMarker> markers;
    for (int i = 1 - m_maxParallax; i <= m_maxParallax - 1; ++i)
        markers.append({toPixel(height * 0.5 * (i / maximum + 1.0) + top).value_or(top), QString::number(i)});
    PluginDrawingUtils::drawVerticalRuler(&painter, area, RULER_STRIP_WIDTH,
                                          m_imageWidget->palette().color(QPalette::Base), RULER_GRAY,
                                          RULER_GRAY, markers);
    const double parallax = depthToParallax(m_crosses[m_activeCross].z);
    const std::optional<int> y = toPixel(height * 0.5 * (parallax / maximum + 1.0) + top);
    if (!y)
        return;
    const QString label = "Parallax\n" + QString::number(parallax, 'f', 3) + " lenses";
    PluginDrawingUtils::drawRulerHandle(&painter, area.left(), *y, label, Qt::black, Qt::white);
}

void DepthToolPlugin::paint(QPaintEvent*) {
    if (!m_model || !isValid() || !geometry() || !hasPage())
        return;
    QPainter painter(m_imageWidget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);

    // The nearer cross is drawn last, so it lies on top; on equal depths the first one.
    const int back = m_crosses[1].z > m_crosses[0].z ? 0 : 1;
    const int front = 1 - back;
    const Location3D& a = m_crosses[back];
    const Location3D& b = m_crosses[front];
    const auto project = [this](const Location3D& cross, int row) {
        const Location2D location = findCrossProjection(cross, row);
        return locationToPoint(location);
    };
    const QPoint al = project(a, m_leftIndex);
    const QPoint ar = project(a, m_rightIndex);
    const QPoint bl = project(b, m_leftIndex);
    const QPoint br = project(b, m_rightIndex);

    paintCross(painter, a, back, al, ar);
    if (m_rulerEnabled) {
        const double distance =
            std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        const QString label = formatLength(distance);
        if (ar != NO_POINT && br != NO_POINT)
            PluginDrawingUtils::drawLine(&painter, ar, br, label, RULER_RED, CYAN, Qt::DotLine);
        if (al != NO_POINT && bl != NO_POINT)
            PluginDrawingUtils::drawLine(&painter, al, bl, label, RULER_CYAN, RED, Qt::DotLine);
    }
    paintCross(painter, b, front, bl, br);
    paintParallaxRuler(painter, plain);
    painter.end();
}
