#include "tessaloom/gui/overlays/bokehplugin.h"

#include "common/pagelayout.h"
#include "data/bokehdata.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/layoututils.h"
#include "data/printdata.h"
#include "data/projectdata.h"
#include "tessaloom/gui/overlays/plugindrawingutils.h"
#include "tessaloom/gui/overlays/rulermarker.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QAction>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A stored text as a number; "nan", "inf" and the like count as no number.
std::optional<float> parseNumber(const QString& text) {
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

float clampBlur(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Rounds halves away from zero and stays inside the int range.
int roundToInt(double value) {
    if (!std::isfinite(value))
        return 0;
    const double limited = std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(std::lround(limited));
}

QString numberText(double value) { return QString::number(value, 'f', 3); }

} // namespace

BokehPlugin::BokehPlugin(QObject* parent)
    : ImageWidgetPlugin(parent) {
    createActions();
}

BokehPlugin::~BokehPlugin() = default;

void BokehPlugin::createActions() {
    m_separatorAction = new QAction(this);
    m_separatorAction->setSeparator(true);
    m_separatorAction->setVisible(false);

    m_controlsAction = new QAction(this);
    m_controlsAction->setObjectName("focusToolControlsAction");
    m_controlsAction->setCheckable(true);
    m_controlsAction->setIcon(QIcon::fromTheme("focus-tool"));
    m_controlsAction->setText(tr("Controls"));
    m_controlsAction->setToolTip(tr("Adjust focus point and blur amount"));
    m_controlsAction->setVisible(false);
    m_controlsAction->setChecked(false);

    m_actions.append(m_separatorAction);
    m_actions.append(m_controlsAction);
    connect(m_controlsAction, &QAction::toggled, this, [this](bool checked) { setEnabled(checked); });
}

void BokehPlugin::setModel(const std::shared_ptr<ProjectData>& model) {
    if (m_connectedPrint)
        disconnect(m_connectedPrint.get(), nullptr, this, nullptr);
    if (m_connectedBokeh)
        disconnect(m_connectedBokeh.get(), nullptr, this, nullptr);
    m_model = model;
    m_connectedPrint = m_model ? m_model->print() : nullptr;
    m_connectedBokeh = m_model ? m_model->bokeh() : nullptr;
    if (m_connectedPrint)
        connect(m_connectedPrint.get(), &PrintData::dataChanged, this, &BokehPlugin::onPrintDataChanged);
    if (m_connectedBokeh) {
        connect(m_connectedBokeh.get(), &BokehData::blurAmountChanged, this,
                &BokehPlugin::onBlurAmountChanged);
        connect(m_connectedBokeh.get(), &BokehData::focusPointChanged, this,
                &BokehPlugin::onFocusPointChanged);
    }
    m_validator.setModel(m_model);
    loadFromModel();
    m_validator.validate();
    repaint();
}

void BokehPlugin::setEnabled(bool enabled) {
    ImageWidgetPlugin::setEnabled(enabled);
    emit controlsToggled(enabled);
}

bool BokehPlugin::isValid() const { return m_validator.isValid(); }

ErrorReport BokehPlugin::getErrors() const {
    return {m_validator.getErrors().messages, tr("Focus Tool requirements")};
}

void BokehPlugin::reset() {
    if (!m_model)
        return;
    m_validator.validate();
    repaint();
}

void BokehPlugin::getCurrentFocusParameters(QPointF& normalizedPoint, float& blurRadius) const {
    if (!m_model) {
        normalizedPoint = QPointF(0.5, 0.5);
        blurRadius = 0.0f;
        return;
    }
    normalizedPoint = locationToNormalized(m_crossLocation);
    blurRadius = m_blurAmount;
}

PageLayout BokehPlugin::layout() const {
    if (!m_model || !m_model->print())
        return {};
    return LayoutUtils::convert(*m_model->print());
}

QSizeF BokehPlugin::getPrintSize() const {
    const PageLayout page = layout();
    return {page.getTotalWidth(), page.getTotalHeight()};
}

std::shared_ptr<BokehData> BokehPlugin::bokeh() const { return m_model ? m_model->bokeh() : nullptr; }

QSize BokehPlugin::pictureSize() const {
    if (!m_imageWidget)
        return {};
    // The label lays the picture out in device-independent pixels, and so must the overlay.
    return m_imageWidget->pixmap().deviceIndependentSize().toSize();
}

bool BokehPlugin::hasPicture() const {
    const QSize size = pictureSize();
    return size.width() > 0 && size.height() > 0;
}

QPoint BokehPlugin::hostPosition(const QMouseEvent* event) const {
    return m_imageWidget->mapFromGlobal(event->globalPosition()).toPoint();
}

QPointF BokehPlugin::locationToNormalized(const Location2D& location) const {
    const PageLayout page = layout();
    if (!m_model || page.getContentWidth() <= 0.0 || page.getContentHeight() <= 0.0)
        return {0.5, 0.5};
    const float x = static_cast<float>(location.x / page.getContentWidth() + 0.5);
    const float y = static_cast<float>(location.y / page.getContentHeight() + 0.5);
    return {x, y};
}

BokehPlugin::Location2D BokehPlugin::normalizedToLocation(const QPointF& normalized) const {
    const PageLayout page = layout();
    if (!m_model || page.getContentWidth() <= 0.0 || page.getContentHeight() <= 0.0)
        return {};
    const double halfWidth = page.getTotalWidth() * 0.5;
    const double halfHeight = page.getTotalHeight() * 0.5;
    return {std::max(-halfWidth, std::min(halfWidth, page.getContentWidth() * (normalized.x() - 0.5))),
            std::max(-halfHeight, std::min(halfHeight, page.getContentHeight() * (normalized.y() - 0.5)))};
}

QPoint BokehPlugin::locationToPoint(const Location2D& location) const {
    if (!m_model || !m_imageWidget)
        return {};
    const PageLayout page = layout();
    const QSize picture = pictureSize();
    const int w = picture.width();
    const int h = picture.height();
    // A page without size keeps the cross on the picture's centre.
    const double fx = page.getTotalWidth() > 0.0 ? location.x / page.getTotalWidth() + 0.5 : 0.5;
    const double fy = page.getTotalHeight() > 0.0 ? location.y / page.getTotalHeight() + 0.5 : 0.5;
    return {(m_imageWidget->width() - w) / 2 + static_cast<int>(std::trunc(fx * w)),
            (m_imageWidget->height() - h) / 2 + static_cast<int>(std::trunc(fy * h))};
}

double BokehPlugin::getBlurControllerValue(const QMouseEvent* event) const {
    const QRect area = getVisibleArea();
    const int height = area.bottom() - area.top() + 1;
    if (height <= 0)
        return 0.0;
    const int y = roundToInt(event->position().y());
    const double value = 1.0 - static_cast<double>(y - area.top()) / height;
    return std::clamp(value, 0.0, 1.0);
}

double BokehPlugin::distance(const QPoint& a, const QPoint& b) {
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

bool BokehPlugin::isNearCross() const {
    return distance(locationToPoint(m_crossLocation), m_lastMousePosition) < CROSS_GRAB_DISTANCE;
}

void BokehPlugin::updateCrossLocation() {
    if (!m_model)
        return;
    const PageLayout page = layout();
    const double halfWidth = page.getTotalWidth() * 0.5;
    const double halfHeight = page.getTotalHeight() * 0.5;
    m_crossLocation.x = std::max(-halfWidth, std::min(halfWidth, m_startLocation.x + m_moveOffset.x));
    m_crossLocation.y = std::max(-halfHeight, std::min(halfHeight, m_startLocation.y + m_moveOffset.y));
}

void BokehPlugin::startDrag(InteractionState state) {
    m_state = state;
    m_imageWidget->setCursor(Qt::BlankCursor);
    m_imageWidget->panningAllowed = false;
}

void BokehPlugin::mousePressEvent(QMouseEvent* event) {
    if (!m_model || !hasPicture())
        return;
    if (event->button() != Qt::LeftButton) {
        repaint();
        return;
    }
    m_pressPosition = hostPosition(event);
    QRect strip = getVisibleArea();
    strip.setRight(strip.left() + BLUR_STRIP_WIDTH - 1);
    const QPoint position(roundToInt(event->position().x()), roundToInt(event->position().y()));
    if (strip.contains(position)) {
        startDrag(BLUR);
        m_blurAmount = static_cast<float>(getBlurControllerValue(event));
    } else if (isNearCross()) {
        startDrag(MOVE);
        m_startLocation = m_crossLocation;
        m_moveOffset = {};
    }
    repaint();
}

void BokehPlugin::mouseMoveEvent(QMouseEvent* event) {
    if (!m_model || !hasPicture())
        return;
    const QPoint position(roundToInt(event->position().x()), roundToInt(event->position().y()));
    if (position == m_lastMousePosition)
        return;
    m_lastMousePosition = position;
    const bool leftHeld = event->buttons().testFlag(Qt::LeftButton);
    if (m_state == MOVE && leftHeld) {
        const PageLayout page = layout();
        const QSize picture = pictureSize();
        const QPoint cursor = hostPosition(event);
        m_moveOffset.x = (cursor.x() - m_pressPosition.x()) * page.getTotalWidth() / picture.width();
        m_moveOffset.y = (cursor.y() - m_pressPosition.y()) * page.getTotalHeight() / picture.height();
        updateCrossLocation();
    } else if (m_state == BLUR && leftHeld) {
        m_blurAmount = static_cast<float>(getBlurControllerValue(event));
    } else if (m_state == IDLE) {
        m_imageWidget->setCursor(Qt::ArrowCursor);
    }
    m_imageWidget->update();
}

void BokehPlugin::mouseReleaseEvent(QMouseEvent*) {
    // A drag whose picture went away still ends, so panning and the pointer come back.
    if (!m_model || (!hasPicture() && m_state == IDLE))
        return;
    m_imageWidget->setCursor(Qt::ArrowCursor);
    m_imageWidget->panningAllowed = true;
    if (m_state == MOVE || m_state == BLUR) {
        const QPointF normalized = locationToNormalized(m_crossLocation);
        // A click, or a drag back to where it started, keeps every refocused image.
        if (storedTextsDiffer(normalized, m_blurAmount)) {
            resetBokeh();
            updateBokehData(normalized, m_blurAmount);
            // The stored text has three decimals and may already have replaced the blur.
            emit focusParametersChanged(normalized, m_blurAmount);
        }
    }
    m_state = IDLE;
    repaint();
}

void BokehPlugin::resetBokeh() {
    if (!m_model || !m_model->print() || !m_model->print()->image())
        return;
    const std::shared_ptr<FilesData> files = m_model->print()->image()->files();
    if (!files)
        return;
    for (const std::shared_ptr<FileData>& file : *files) {
        file->setBokehImageGenerated(false);
        file->setBokehImage(file->image());
    }
}

bool BokehPlugin::storedTextsDiffer(const QPointF& normalized, float blur) const {
    const std::shared_ptr<BokehData> data = bokeh();
    if (!data)
        return true;
    return data->blurAmount() != numberText(static_cast<double>(blur)) ||
           data->focusPoint().x() != numberText(normalized.x()) ||
           data->focusPoint().y() != numberText(normalized.y());
}

void BokehPlugin::updateBokehData(const QPointF& normalized, float blur) {
    const std::shared_ptr<BokehData> data = bokeh();
    if (!data)
        return;
    data->setBlurAmount(numberText(static_cast<double>(blur)));
    data->setFocusPoint(Position2DData(numberText(normalized.x()), numberText(normalized.y())));
}

void BokehPlugin::loadFromModel() {
    const std::shared_ptr<BokehData> data = bokeh();
    if (!data)
        return;
    // Stored texts come from project files: out-of-range blurs are pulled into 0..1.
    m_blurAmount = clampBlur(parseNumber(data->blurAmount()).value_or(0.0f));
    const std::optional<float> x = parseNumber(data->focusPoint().x());
    const std::optional<float> y = parseNumber(data->focusPoint().y());
    const QPointF point = x && y ? QPointF(*x, *y) : QPointF(0.5, 0.5);
    m_crossLocation = normalizedToLocation(point);
}

void BokehPlugin::onBlurAmountChanged() {
    const std::shared_ptr<BokehData> data = bokeh();
    if (!data)
        return;
    const std::optional<float> value = parseNumber(data->blurAmount());
    if (!value)
        return;
    const float blur = clampBlur(*value);
    if (blur != m_blurAmount) {
        m_blurAmount = blur;
        repaint();
    }
}

void BokehPlugin::onFocusPointChanged() {
    const std::shared_ptr<BokehData> data = bokeh();
    if (!data)
        return;
    const std::optional<float> x = parseNumber(data->focusPoint().x());
    const std::optional<float> y = parseNumber(data->focusPoint().y());
    if (!x || !y)
        return;
    const Location2D location = normalizedToLocation(QPointF(*x, *y));
    if (location.x != m_crossLocation.x || location.y != m_crossLocation.y) {
        m_crossLocation = location;
        repaint();
    }
}

void BokehPlugin::onPrintDataChanged() {
    if (!m_model)
        return;
    const QPointF normalized = locationToNormalized(m_crossLocation);
    m_validator.validate();
    m_crossLocation = normalizedToLocation(normalized);
    repaint();
}

void BokehPlugin::paint(QPaintEvent*) {
    if (!m_model || !m_validator.isValid() || !hasPicture())
        return;
    QPainter painter(m_imageWidget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = property("font").value<QFont>();
    font.setWeight(QFont::Bold);
    painter.setFont(font);

    // Placed on what is on screen; the paint event only clips.
    const QRect area = getVisibleArea();
    const QPoint cross = locationToPoint(m_crossLocation);
    if (isNearCross() && m_state == IDLE)
        PluginDrawingUtils::drawSelectionCircle(&painter, cross.x(), cross.y(), 64, QColor(0, 0, 0, 64),
                                                Qt::white);
    PluginDrawingUtils::drawCross(&painter, cross.x(), cross.y(), QString(), Qt::black, Qt::white, true);

    const int top = area.top();
    const int bottom = area.bottom();
    const int height = bottom + 1 - top;
    const QList<RulerMarker> markers{
        {bottom + 1, "0"},
        {top + static_cast<int>(std::trunc(height * 0.75)), "25"},
        {top + static_cast<int>(std::trunc(height * 0.5)), "50"},
        {top + static_cast<int>(std::trunc(height * 0.25)), "75"},
        {top, "100"},
    };
    PluginDrawingUtils::drawVerticalRuler(&painter, area, BLUR_STRIP_WIDTH,
                                          m_imageWidget->palette().color(QPalette::Base), Qt::gray, Qt::gray,
                                          markers);
    const float blur = clampBlur(m_blurAmount);
    const int handleY = bottom + 1 - static_cast<int>(std::trunc(static_cast<float>(height) * blur));
    const QString label = QString("Blur\n%1").arg(static_cast<int>(std::trunc(100.0f * blur)));
    PluginDrawingUtils::drawRulerHandle(&painter, area.left(), handleY, label, Qt::black, Qt::white);
    painter.end();
}
