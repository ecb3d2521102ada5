#include "tessaloom/gui/overlays/marginsplugin.h"

#include "common/pagelayout.h"
#include "data/filesdata.h"
#include "data/imagedata.h"
#include "data/layoututils.h"
#include "data/lensorientationdata.h"
#include "data/printdata.h"
#include "tessaloom/gui/views/imagewidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// The content's share of the picture in whole pixels; nothing for a ratio no picture can show.
std::optional<int> contentPixels(int picture, double content, double total) {
    const double pixels = std::round(picture * content / total);
    if (!std::isfinite(pixels) || pixels < 0.0 || pixels > 16.0 * picture)
        return std::nullopt;
    return static_cast<int>(pixels);
}

QList<QLine> guideLines(const QRect& page, const QRect& content, bool vertical) {
    if (vertical) {
        const int mx = content.left() + (content.right() + 1 - content.left()) / 2;
        return {{content.left(), page.top(), content.left(), page.bottom() + 1},
                {content.right() + 1, page.top(), content.right() + 1, page.bottom() + 1},
                {mx, page.top(), mx, content.top()},
                {mx, content.bottom() + 1, mx, page.bottom() + 1}};
    }
    const int my = content.top() + (content.bottom() + 1 - content.top()) / 2;
    return {{page.left(), content.top(), page.right() + 1, content.top()},
            {page.left(), content.bottom() + 1, page.right() + 1, content.bottom() + 1},
            {page.left(), my, content.left(), my},
            {content.right() + 1, my, page.right() + 1, my}};
}

} // namespace

MarginsPlugin::MarginsPlugin(QObject* parent)
    : ImageWidgetPlugin(parent) {}

MarginsPlugin::~MarginsPlugin() = default;

void MarginsPlugin::setModel(const std::shared_ptr<PrintData>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model.get(), &PrintData::dataChanged, this, &MarginsPlugin::reset);
        connect(m_model.get(), &PrintData::layoutChanged, this, &MarginsPlugin::reset);
    }
    m_validator.setModel(m_model);
    m_validator.validate();
    repaint();
}

void MarginsPlugin::reset() {
    m_validator.validate();
    repaint();
}

bool MarginsPlugin::isValid() const { return m_validator.isValid(); }

ErrorReport MarginsPlugin::getErrors() const {
    return {m_validator.getErrors().messages, tr("Margins Plugin requirements")};
}

std::optional<MarginsPlugin::Geometry> MarginsPlugin::geometry() const {
    if (!m_model || !m_imageWidget || m_model->image()->files()->isEmpty() || !m_validator.isValid())
        return std::nullopt;
    // The label lays the picture out in device-independent pixels, and so must the overlay.
    const QSize picture = m_imageWidget->pixmap().deviceIndependentSize().toSize();
    const PageLayout layout = LayoutUtils::convert(*m_model);
    // A hand-edited negative margin can leave no page to map onto.
    if (picture.isEmpty() || !(layout.getTotalWidth() > 0.0) || !(layout.getTotalHeight() > 0.0))
        return std::nullopt;
    const std::optional<int> cw =
        contentPixels(picture.width(), layout.getContentWidth(), layout.getTotalWidth());
    const std::optional<int> ch =
        contentPixels(picture.height(), layout.getContentHeight(), layout.getTotalHeight());
    if (!cw || !ch)
        return std::nullopt;
    const int width = m_imageWidget->width();
    const int height = m_imageWidget->height();
    Geometry result;
    result.page = QRect((width - picture.width()) / 2, (height - picture.height()) / 2, picture.width(),
                        picture.height());
    result.content = QRect((width - *cw) / 2, (height - *ch) / 2, *cw, *ch);
    if (result.content != result.page)
        result.guides = guideLines(result.page, result.content,
                                   m_model->lensOrientation() == LensOrientationData::VERTICAL);
    return result;
}

void MarginsPlugin::paint(QPaintEvent*) {
    const std::optional<Geometry> shapes = geometry();
    if (!shapes)
        return;
    QPainter painter(m_imageWidget);
    const QPen gray(Qt::gray);
    painter.setPen(gray);
    QPainterPath page;
    page.addRect(QRectF(shapes->page));
    QPainterPath content;
    content.addRect(QRectF(shapes->content));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(page.subtracted(content), QBrush(Qt::gray, Qt::BDiagPattern));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRects(&shapes->page, 1);
    painter.drawRects(&shapes->content, 1);
    if (!shapes->guides.isEmpty()) {
        painter.setPen(QPen(Qt::red));
        painter.drawLines(shapes->guides);
    }
    painter.end();
}
