#pragma once

#include <QString>

// Geometry of one printed page in inches: the page, the margin on each side
// and the content between them (total = content + 2 x margin).
class PageLayout {
public:
    double getTotalWidth() const { return m_totalWidth; }
    void setTotalWidth(const double& value) { m_totalWidth = value; }
    double getTotalHeight() const { return m_totalHeight; }
    void setTotalHeight(const double& value) { m_totalHeight = value; }
    double getMarginWidth() const { return m_marginWidth; }
    void setMarginWidth(const double& value) { m_marginWidth = value; }
    double getMarginHeight() const { return m_marginHeight; }
    void setMarginHeight(const double& value) { m_marginHeight = value; }
    double getContentWidth() const { return m_contentWidth; }
    void setContentWidth(const double& value) { m_contentWidth = value; }
    double getContentHeight() const { return m_contentHeight; }
    void setContentHeight(const double& value) { m_contentHeight = value; }

    // The same page turned a quarter: every width swapped with its height.
    PageLayout rotate() const;
    QString toString() const;

    bool operator==(const PageLayout&) const = default;

private:
    double m_totalWidth = 0.0;
    double m_totalHeight = 0.0;
    double m_marginWidth = 0.0;
    double m_marginHeight = 0.0;
    double m_contentWidth = 0.0;
    double m_contentHeight = 0.0;
};
