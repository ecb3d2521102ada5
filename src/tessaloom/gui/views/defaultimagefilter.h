#pragma once

#include "tessaloom/gui/views/imagefilter.h"

#include "common/observer.h"
#include "data/defaultimagefiltervalidator.h"

#include <memory>

class PrintData;

// Shows a view as the printed page: the grid of copies squeezed into the
// printable area, centred on a white page of the page's proportions. Follows
// the print settings and re-checks them on each change. GUI thread only.
class DefaultImageFilter final : public ImageFilter, public Observer<PrintData> {
    Q_OBJECT
public:
    explicit DefaultImageFilter(QObject* parent = nullptr);
    ~DefaultImageFilter() override;

    void setModel(const std::shared_ptr<PrintData>& model) override;

    QImage transform(const QImage& image) override;
    bool isValid() const override;
    ErrorReport getErrors() const override;

    // One copy whatever the rows and columns (while the focus tool is shown).
    void setSingleCellMode(bool singleCellMode);
    bool isSingleCellMode() const { return m_singleCellMode; }
    void update();

private:
    std::shared_ptr<PrintData> m_model;
    DefaultImageFilterValidator m_validator;
    bool m_singleCellMode = false;
};
