#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QSlider;

namespace Ui {
class OptionsWidget;
}

// Content of the options dialog: shows the user settings and writes every
// change to the shared settings at once; there is nothing to apply or undo.
// The theme is applied here, the length unit is followed by the listeners of
// the settings. GUI thread only.
class OptionsWidget final : public QWidget {
    Q_OBJECT
public:
    explicit OptionsWidget(QWidget* parent = nullptr);
    ~OptionsWidget() override;

private:
    void connectSlider(QSlider* slider, QLabel* valueLabel, const QString& key);
    void loadSlider(QSlider* slider, QLabel* valueLabel, const QString& key);
    void setUpBokehQuality();
    void loadBokehQuality();
    void setUpTheme();
    void setUpLengthUnit();
    void setUpTmpDir();
    void setUpCheckBox(QCheckBox* checkBox, const QString& key);
    void chooseTmpDir();

    std::unique_ptr<Ui::OptionsWidget> ui;
};
