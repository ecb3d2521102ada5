#include "tessaloom/gui/overlays/bandingstoolplugin.h"

#include "common/pagelayout.h"
#include "data/fieldchecks.h"
#include "data/layoututils.h"
#include "data/lensorientationdata.h"
#include "data/printdata.h"
#include "tessaloom/gui/overlays/bandingstoggleaction.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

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

void BandingsToolPlugin::setModel(const std::shared_ptr<PrintData>& model) {
    m_toggleAction->setModel(model);
}

void BandingsToolPlugin::reset() { repaint(); }

bool BandingsToolPlugin::isValid() const { return m_toggleAction->isValid(); }

ErrorReport BandingsToolPlugin::getErrors() const {
    return {m_toggleAction->getErrors().messages, tr("Bandings Tool requirements")};
}

std::optional<BandingsToolPlugin::Layout> BandingsToolPlugin::layout() const {
    const std::shared_ptr<PrintData> print = m_toggleAction->model();
    if (!print || !m_toggleAction->isValid() || !m_imageWidget)
        return std::nullopt;
    // The label lays the picture out in device-independent pixels, and so must the overlay.
    const QSize picture = m_imageWidget->pixmap().deviceIndependentSize().toSize();
    if (picture.isEmpty())
        return std::nullopt;
    const double pitch = FieldChecks::toNumberOrZero(print->opticalPitch());
    const double resolution = FieldChecks::toNumberOrZero(print->horizontalResolution());
    const PageLayout page = LayoutUtils::convert(*print);
    Layout result;
    result.vertical = print->lensOrientation() == LensOrientationData::VERTICAL;
    const double length = result.vertical ? page.getTotalWidth() : page.getTotalHeight();
    if (!(pitch > 0.0) || !(resolution > 0.0) || !(length > 0.0))
        return std::nullopt;

    const double pixelsPerLens = resolution / pitch;
    const double beat = std::abs(pixelsPerLens - std::round(pixelsPerLens));
    // A beat period of at least the page, an exact multiple included, is one dark band.
    const bool onePeriod = beat * pitch * length <= 1.0;
    const double period = onePeriod ? length : 1.0 / (beat * pitch);
    const double half = onePeriod ? 0.0 : std::ceil((length - period) * 0.5 / period);
    if (!std::isfinite(half) || half < 0.0 || 2.0 * half + 1.0 > MAX_STRIPES)
        return std::nullopt;
    const int n = static_cast<int>(half);
    const int size = result.vertical ? picture.width() : picture.height();
    result.centre = (result.vertical ? m_imageWidget->width() : m_imageWidget->height()) / 2;
    result.halfSize = size / 2;
    result.acrossSize = result.vertical ? picture.height() : picture.width();
    result.acrossStart =
        ((result.vertical ? m_imageWidget->height() : m_imageWidget->width()) - result.acrossSize) / 2;

    const double start = -(n + 0.5) * period;
    const double scale = size / length;
    const auto edge = [scale](double x) { return static_cast<int>(std::lround(x * scale)); };
    const int count = 2 * n + 1;
    result.edges.reserve(count + 1);
    for (int i = 0; i <= count; ++i)
        result.edges.append(std::clamp(edge(start + i * period), -result.halfSize, result.halfSize));
    return result;
}

QList<QRect> BandingsToolPlugin::stripes() const {
    const std::optional<Layout> bands = layout();
    if (!bands)
        return {};
    QList<QRect> result;
    result.reserve(bands->edges.size() - 1);
    const int acrossEnd = bands->acrossStart + bands->acrossSize - 1;
    for (qsizetype i = 0; i + 1 < bands->edges.size(); ++i) {
        const int nearEdge = bands->centre + bands->edges[i];
        const int farEdge = bands->centre + bands->edges[i + 1];
        result.append(bands->vertical
                          ? QRect(QPoint(nearEdge, bands->acrossStart), QPoint(farEdge, acrossEnd))
                          : QRect(QPoint(bands->acrossStart, nearEdge), QPoint(acrossEnd, farEdge)));
    }
    return result;
}

QImage BandingsToolPlugin::bandLine(const Layout& bands) {
    // Darkening with translucent black, then lightening with translucent white, maps each
    // value v to a * v + b. The stripes over one pixel line compose to one such map, which
    // is translucent gray drawn over: alpha 1 - a, premultiplied colour b.
    const int length = 2 * bands.halfSize + 1;
    std::vector<double> a(length, 1.0);
    std::vector<double> b(length, 0.0);
    const double keep = 1.0 - BAND_ALPHA / 255.0;
    const double light = BAND_ALPHA / 255.0;
    for (qsizetype i = 0; i + 1 < bands.edges.size(); ++i) {
        const bool dark = i % 2 == 0;
        // Neighbouring stripes share their edge pixel line, as whole-pixel fills would.
        for (int p = bands.edges[i]; p <= bands.edges[i + 1]; ++p) {
            const int at = p + bands.halfSize;
            a[at] *= keep;
            b[at] = b[at] * keep + (dark ? 0.0 : light);
        }
    }
    QImage line(bands.vertical ? QSize(length, 1) : QSize(1, length), QImage::Format_ARGB32_Premultiplied);
    auto* pixels = reinterpret_cast<QRgb*>(line.bits());
    for (int at = 0; at < length; ++at) {
        const int alpha = static_cast<int>(std::lround((1.0 - a[at]) * 255.0));
        const int value = std::min(alpha, static_cast<int>(std::lround(b[at] * 255.0)));
        pixels[at] = qRgba(value, value, value, alpha);
    }
    return line;
}

void BandingsToolPlugin::paint(QPaintEvent*) {
    const std::optional<Layout> bands = layout();
    if (!bands)
        return;
    // One pixel line of composed stripes stretched over the picture: tens of thousands of
    // stripes cost one draw.
    const QImage line = bandLine(*bands);
    const int from = bands->centre - bands->halfSize;
    const QRect target = bands->vertical ? QRect(from, bands->acrossStart, line.width(), bands->acrossSize)
                                         : QRect(bands->acrossStart, from, bands->acrossSize, line.height());
    QPainter painter(m_imageWidget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, line);
    painter.end();
}
