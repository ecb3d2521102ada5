#include "common/pageutils.h"

#include <algorithm>

namespace PageUtils {

namespace {
PageLayout layout(double totalWidth, double totalHeight, double contentWidth, double contentHeight) {
    PageLayout page;
    page.setTotalWidth(totalWidth);
    page.setTotalHeight(totalHeight);
    page.setContentWidth(contentWidth);
    page.setContentHeight(contentHeight);
    page.setMarginWidth((totalWidth - contentWidth) / 2.0);
    page.setMarginHeight((totalHeight - contentHeight) / 2.0);
    return page;
}
} // namespace

PageLayout convert(double width, double height, double marginWidth, double marginHeight,
                   MarginsPosition position) {
    if (width <= 0.0 || height <= 0.0)
        return PageLayout();
    if (position == MarginsPosition::OUTSIDE) {
        PageLayout page;
        page.setTotalWidth(width + 2.0 * marginWidth);
        page.setTotalHeight(height + 2.0 * marginHeight);
        page.setMarginWidth(marginWidth);
        page.setMarginHeight(marginHeight);
        page.setContentWidth(width);
        page.setContentHeight(height);
        return page;
    }
    const double availableWidth = width - 2.0 * marginWidth;
    const double availableHeight = height - 2.0 * marginHeight;
    // Margins that leave no room give an empty content, never one that
    // reaches into the requested margins.
    if (availableWidth <= 0.0 || availableHeight <= 0.0)
        return layout(width, height, 0.0, 0.0);
    // The content keeps the page's ratio within the room; the side that does
    // not limit it is held to the room too, since its product with the ratio
    // can round a hair past it, which would leave a negative margin.
    const double ratio = width / height;
    if (availableWidth / availableHeight >= ratio)
        return layout(width, height, std::min(ratio * availableHeight, availableWidth), availableHeight);
    return layout(width, height, availableWidth, std::min(availableWidth / ratio, availableHeight));
}

} // namespace PageUtils
