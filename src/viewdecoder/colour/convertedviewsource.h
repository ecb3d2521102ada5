#pragma once

#include "viewdecoder/colour/colourconversion.h"
#include "viewdecoder/viewsource.h"

#include <memory>
#include <vector>

// A source whose RGB rows are converted into another colour space as they
// are decoded, on the thread that decodes them; or, without a row
// conversion, one whose CMYK samples the inner source already converts,
// counted here in the working memory. The inner source is open.
class ConvertedViewSource final : public ViewSource {
public:
    ConvertedViewSource(std::unique_ptr<ViewSource> inner, std::shared_ptr<const ColourConversion> rows);

    bool open(QString& reason) override;
    const Info& info() const override { return m_info; }
    void reduceTo(QSize atLeast) override;
    bool decode(const RowHandler& row, QString& reason) override;

private:
    void refresh();

    std::unique_ptr<ViewSource> m_inner;
    std::shared_ptr<const ColourConversion> m_rows;
    Info m_info;
    std::vector<std::uint16_t> m_converted;
};
