#pragma once

#include <QWidget>

// Draws a page of the print size with its printable box inside the margins,
// scaled into the widget over a framed quarter grid. One unit for all four
// sizes, as the caller chooses. GUI thread only.
class PageInfoWidget final : public QWidget {
    Q_OBJECT
public:
    explicit PageInfoWidget(QWidget* parent = nullptr);

    double getPrintWidth() const { return m_printWidth; }
    void setPrintWidth(double width);
    double getPrintHeight() const { return m_printHeight; }
    void setPrintHeight(double height);
    double getMarginWidth() const { return m_marginWidth; }
    void setMarginWidth(double width);
    double getMarginHeight() const { return m_marginHeight; }
    void setMarginHeight(double height);

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_printWidth = 0;
    double m_printHeight = 0;
    double m_marginWidth = 0;
    double m_marginHeight = 0;
};
