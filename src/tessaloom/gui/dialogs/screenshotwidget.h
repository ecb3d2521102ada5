#pragma once

#include "common/observer.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class ScreenshotData;

namespace Ui {
class ScreenshotWidget;
}

// Content of the screenshot dialog: image width and height in pixels and, for
// vertical lenses, the rendering type. Edits go straight into the project's
// screenshot settings; Generate checks them and accepts the dialog.
// GUI thread only.
class ScreenshotWidget final : public QWidget, public Observer<ScreenshotData> {
    Q_OBJECT
public:
    explicit ScreenshotWidget(QWidget* parent = nullptr);
    ~ScreenshotWidget() override;

    void setModel(const std::shared_ptr<ScreenshotData>& model) override;
    // Shows or hides the rendering-type row. While it is hidden the screenshot
    // is rendered as a single image, which no control could change.
    void setRenderingTypeEnabled(bool enabled);
    // True when the size is valid; otherwise shows the messages.
    bool validate();
    void updateView();

private:
    void setUpSizeField(QLineEdit* field);
    void commitWidth();
    void commitHeight();
    void keepSingleImageWhileTypeHidden();
    void generate();

    std::unique_ptr<Ui::ScreenshotWidget> ui;
    std::shared_ptr<ScreenshotData> m_model;
    bool m_renderingTypeEnabled = true;
};
