#include "tessaloom/gui/views/defaultimagefilter.h"

#include "common/imageutils.h"
#include "data/layoututils.h"
#include "data/printdata.h"

#include <QPainter>

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// Layout lengths enter the page arithmetic as whole thousandths. The bound
// keeps a thousandths value times a pixel count inside 64 bits.
constexpr double MAX_THOUSANDTHS = 4.0e9;

std::optional<std::int64_t> thousandths(double length) {
    const double value = std::trunc(length * 1000.0);
    if (!(value > 0.0) || value > MAX_THOUSANDTHS)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Gives a the parity of b.
std::int64_t matchParity(std::int64_t a, std::int64_t b) { return (a % 2 != b % 2) ? a + 1 : a; }

} // namespace

DefaultImageFilter::DefaultImageFilter(QObject* parent)
    : ImageFilter(parent) {}

DefaultImageFilter::~DefaultImageFilter() = default;

void DefaultImageFilter::setModel(const std::shared_ptr<PrintData>& model) {
    if (m_model)
        disconnect(m_model.get(), nullptr, this, nullptr);
    m_model = model;
    connect(m_model.get(), &PrintData::dataChanged, this, &DefaultImageFilter::update);
    connect(m_model.get(), &PrintData::layoutChanged, this, &DefaultImageFilter::update);
    connect(m_model.get(), &PrintData::rowsChanged, this, &DefaultImageFilter::update);
    connect(m_model.get(), &PrintData::colsChanged, this, &DefaultImageFilter::update);
    m_validator.setModel(m_model);
    m_validator.validate();
    emit filterUpdated();
}

void DefaultImageFilter::update() {
    m_validator.validate();
    emit filterUpdated();
}

void DefaultImageFilter::setSingleCellMode(bool singleCellMode) {
    if (singleCellMode == m_singleCellMode)
        return;
    m_singleCellMode = singleCellMode;
    m_validator.validate();
    emit filterUpdated();
}

bool DefaultImageFilter::isValid() const { return m_validator.isValid(); }

ErrorReport DefaultImageFilter::getErrors() const {
    ErrorReport report = m_validator.getErrors();
    report.title = tr("Preview requirements");
    return report;
}

QImage DefaultImageFilter::transform(const QImage& image) {
    if (!m_model || m_model->image()->files()->isEmpty() || !m_validator.isValid())
        return ImageUtils::NULL_IMAGE;
    m_validator.validate();
    if (!m_validator.isValid() || image.isNull())
        return ImageUtils::NULL_IMAGE;

    const int rows = m_singleCellMode ? 1 : m_model->rows();
    const int cols = m_singleCellMode ? 1 : m_model->cols();
    const QImage tiled = ImageUtils::duplicate(image, rows, cols);

    // The validator leaves the margins unchecked: negative or huge ones give
    // totals that are not positive or do not fit, and no page is drawn for them.
    const PageLayout layout = LayoutUtils::convert(*m_model);
    const auto totalWidth = thousandths(layout.getTotalWidth());
    const auto totalHeight = thousandths(layout.getTotalHeight());
    const auto contentWidth = thousandths(layout.getContentWidth());
    const auto contentHeight = thousandths(layout.getContentHeight());
    if (!totalWidth || !totalHeight || !contentWidth || !contentHeight)
        return ImageUtils::NULL_IMAGE;

    const std::int64_t width = tiled.width();
    const std::int64_t height = tiled.height();
    const double aspect = static_cast<double>(*totalWidth) / static_cast<double>(*totalHeight);
    std::int64_t pageWidth = width;
    std::int64_t pageHeight = height;
    if (static_cast<double>(width) / static_cast<double>(height) >= aspect)
        pageWidth = static_cast<std::int64_t>(aspect * static_cast<double>(height));
    else
        pageHeight = static_cast<std::int64_t>(static_cast<double>(width) / aspect);
    pageWidth = matchParity(pageWidth, width);
    pageHeight = matchParity(pageHeight, height);

    std::int64_t areaWidth = matchParity(*contentWidth * pageWidth / *totalWidth, pageWidth);
    std::int64_t areaHeight = matchParity(*contentHeight * pageHeight / *totalHeight, pageHeight);
    if (areaWidth <= 0 || areaHeight <= 0 || areaWidth > pageWidth || areaHeight > pageHeight)
        return ImageUtils::NULL_IMAGE;
    const int x = static_cast<int>((pageWidth - areaWidth) / 2);
    const int y = static_cast<int>((pageHeight - areaHeight) / 2);

    QImage page(static_cast<int>(pageWidth), static_cast<int>(pageHeight), QImage::Format_RGB888);
    page.fill(Qt::white);
    const QImage squeezed = tiled.scaled(static_cast<int>(areaWidth), static_cast<int>(areaHeight),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&page);
    painter.drawImage(QRect(x, y, squeezed.width(), squeezed.height()), squeezed);
    painter.end();
    return page;
}
