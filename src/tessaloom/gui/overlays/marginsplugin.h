#pragma once

#include "common/observer.h"
#include "data/defaultimagefiltervalidator.h"
#include "tessaloom/gui/views/imagewidgetplugin.h"

#include <QLine>
#include <QList>
#include <QRect>

#include <memory>
#include <optional>

class PrintData;

// Marks the page margins on a page preview: hatches the page outside the content
// box, outlines both, and extends the content's edges and centre line across the
// margins in red along the lens direction. Follows the print settings with the page
// filter's checks; no actions, no input. GUI thread only.
class MarginsPlugin final : public ImageWidgetPlugin, public Observer<PrintData> {
    Q_OBJECT
public:
    // Where the overlay draws, in host pixels.
    struct Geometry {
        QRect page;
        QRect content;
        // Empty when the content fills the page.
        QList<QLine> guides;
    };

    explicit MarginsPlugin(QObject* parent = nullptr);
    ~MarginsPlugin() override;

    void setModel(const std::shared_ptr<PrintData>& model) override;
    void reset();
    void paint(QPaintEvent* event) override;
    bool isValid() const override;
    ErrorReport getErrors() const override;

    // Nothing while there is nothing to draw.
    std::optional<Geometry> geometry() const;

private:
    std::shared_ptr<PrintData> m_model;
    DefaultImageFilterValidator m_validator;
};
