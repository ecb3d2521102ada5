#include "common/pagelayout.h"

namespace {
QString number(double value) { return QString::number(value, 'g', 6); }
} // namespace

PageLayout PageLayout::rotate() const {
    PageLayout turned;
    turned.setTotalWidth(m_totalHeight);
    turned.setTotalHeight(m_totalWidth);
    turned.setMarginWidth(m_marginHeight);
    turned.setMarginHeight(m_marginWidth);
    turned.setContentWidth(m_contentHeight);
    turned.setContentHeight(m_contentWidth);
    return turned;
}

QString PageLayout::toString() const {
    return QStringLiteral("PageLayout: {totalWidth:") + number(m_totalWidth) +
           QStringLiteral(", totalHeight:") + number(m_totalHeight) + QStringLiteral(", marginWidth:") +
           number(m_marginWidth) + QStringLiteral(", marginHeight:") + number(m_marginHeight) +
           QStringLiteral(", contentWidth:") + number(m_contentWidth) + QStringLiteral(", contentHeight:") +
           number(m_contentHeight) + QStringLiteral("}");
}
