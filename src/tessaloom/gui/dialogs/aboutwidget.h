#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AboutWidget;
}

// Content of the about dialog: the splash image, the version, the maker's web
// link and the copyright notice. Reads nothing from the project or settings.
class AboutWidget final : public QWidget {
    Q_OBJECT
public:
    explicit AboutWidget(QWidget* parent = nullptr);
    ~AboutWidget() override;

    // Fills the texts; the notice's years end with the year of this call.
    void updateView();

private:
    std::unique_ptr<Ui::AboutWidget> ui;
};
