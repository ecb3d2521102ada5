#include "tessaloom/gui/overlays/bandingstoolplugin.h"

#include "common/pagelayout.h"
#include "data/fieldchecks.h"
#include "data/layoututils.h"
#include "data/lensorientationdata.h"
#include "data/printdata.h"
#include "tessaloom/gui/overlays/bandingstoggleaction.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

const QColor DARK(0, 0, 0, 32);
const QColor LIGHT(255, 255, 255, 32);

} // namespace

BandingsToolPlugin::BandingsToolPlugin(QObject* parent)
    : ImageWidgetPlugin(parent) {
    createActions();
}

BandingsToolPlugin::~BandingsToolPlugin() = default;

void BandingsToolPlugin::createActions() {
    m_toggleAction = new BandingsToggleAction(this);
    m_actions.append(m_toggleAction);
    connect(m_toggleAction, &BandingsToggleAction::dataChanged, this, &BandingsToolPlugin::reset);
    connect(m_toggleAction, &QAction::toggled, this, [this](bool checked) { setEnabled(checked); });
}

void BandingsToolPlugin::setModel(const std::shared_ptr<PrintData>& model) { m_toggleAction->setModel(model); }

void BandingsToolPlugin::reset() { repaint(); }

bool BandingsToolPlugin::isValid() const { return m_toggleAction->isValid(); }

ErrorReport BandingsToolPlugin::getErrors() const {
    return {m_toggleAction->getErrors().messages, tr("Bandings Tool requirements")};
}

QList<QRect> BandingsToolPlugin::stripes() const {
    const std::shared_ptr<PrintData> print = m_toggleAction->model();
    if (!print || !m_toggleAction->isValid() || !m_imageWidget)
        return {};
    // The label lays the picture out in device-independent pixels, and so must the overlay.
    const QSize picture = m_imageWidget->pixmap().deviceIndependentSize().toSize();
    if (picture.isEmpty())
        return {};
    const double pitch = FieldChecks::toNumberOrZero(print->opticalPitch());
    const double resolution = FieldChecks::toNumberOrZero(print->horizontalResolution());
    const PageLayout page = LayoutUtils::convert(*print);
    const bool vertical = print->lensOrientation() == LensOrientationData::VERTICAL;
    const double length = vertical ? page.getTotalWidth() : page.getTotalHeight();
    if (!(pitch > 0.0) || !(resolution > 0.0) || !(length > 0.0))
        return {};
    const int size = vertical ? picture.width() : picture.height();
    const int centre = (vertical ? m_imageWidget->width() : m_imageWidget->height()) / 2;
    const int acrossSize = vertical ? picture.height() : picture.width();
    const int acrossStart = ((vertical ? m_imageWidget->height() : m_imageWidget->width()) - acrossSize) / 2;

    const double pixelsPerLens = resolution / pitch;
    const double beat = std::abs(pixelsPerLens - std::round(pixelsPerLens));
    // A beat period of at least the page, an exact multiple included, is one dark band.
    const bool onePeriod = beat * pitch * length <= 1.0;
    const double period = onePeriod ? length : 1.0 / (beat * pitch);
    const double half = onePeriod ? 0.0 : std::ceil((length - period) * 0.5 / period);
    if (!std::isfinite(half) || half < 0.0 || 2.0 * half + 1.0 > MAX_STRIPES)
        return {};
    const int n = static_cast<int>(half);
    const int count = 2 * n + 1;
    const double start = -(n + 0.5) * period;
    const double scale = size / length;
    const int halfSize = size / 2;
    const auto edge = [scale](double x) { return static_cast<int>(std::lround(x * scale)); };

    QList<QRect> result;
    result.reserve(count);
    int nearEdge = centre + std::max(-halfSize, edge(start));
    for (int i = 0; i < count; ++i) {
        const int farEdge = centre + std::min(halfSize, edge(start + (i + 1) * period));
        result.append(vertical ? QRect(QPoint(nearEdge, acrossStart), QPoint(farEdge, acrossStart + acrossSize - 1))
                               : QRect(QPoint(acrossStart, nearEdge), QPoint(acrossStart + acrossSize - 1, farEdge)));
        nearEdge = centre + std::max(-halfSize, edge(start + (i + 1) * period));
    }
    return result;
}

void BandingsToolPlugin::paint(QPaintEvent*) {
    const QList<QRect> bands = stripes();
    if (bands.isEmpty())
        return;
    QPainter painter(m_imageWidget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const bool dark = i % 2 == 0;
        painter.setCompositionMode(dark ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_Screen);
        painter.fillRect(bands[i], dark ? DARK : LIGHT);
    }
    painter.end();
}
