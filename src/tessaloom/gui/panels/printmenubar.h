#pragma once

#include "common/observer.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <memory>

class ImageData;
class PrintData;
class ProjectData;
class QAction;
class QLineEdit;
class Ui_PrintMenuBar;
class UnitAwareLineEdit;

// The side panel in which the user describes the print: printer, lens sheet,
// page, copies, margins and blending. Shows the current project's print and
// writes each edit back as C-locale text (lengths in inches), followed by the
// print's dataChanged or layoutChanged. Its two buttons trigger the window's
// load-images and interlace actions, which it keeps as children. GUI thread only.
class PrintMenuBar final : public QWidget, public Observer<ProjectData> {
    Q_OBJECT
public:
    PrintMenuBar(QAction* loadImagesAction, QAction* interlaceAction, QWidget* parent = nullptr);
    ~PrintMenuBar() override;

    void setModel(const std::shared_ptr<ProjectData>& project) override;

    void horizontalResolutionFieldEditingFinished();
    void verticalResolutionFieldEditingFinished();
    void opticalPitchFieldEditingFinished();
    void mechanicalPitchFieldEditingFinished();
    void widthFieldEditingFinished();
    void heightFieldEditingFinished();
    void marginWidthFieldEditingFinished();
    void marginHeightFieldEditingFinished();
    void rowsEditingFinished();
    void colsEditingFinished();
    void sideImagesToBlendEditingFinished();
    void marginsPositionChanged();
    void updateWidthsForLockedProportions();
    void updateHeightsForLockedProportions();

public slots:
    // Shows every field of the current project without writing to it.
    void updateView();

private:
    using TextGetter = QString (PrintData::*)() const;
    using TextSetter = void (PrintData::*)(const QString&);

    // Accepted numbers 0 .. top with that many decimals; the placeholder shows the advised range.
    struct NumberRange {
        double top;
        int decimals;
        QString placeholderMinimum;
        QString placeholderMaximum;
    };

    void setUpNumberField(QLineEdit* field, const NumberRange& range, void (PrintMenuBar::*handler)());
    void setUpLengthField(UnitAwareLineEdit* field, double placeholderMinimum,
                          void (PrintMenuBar::*handler)());
    void fillChoices();
    void connectRefreshRules();

    void commitNumber(QLineEdit* field, TextGetter getter, TextSetter setter);
    void commitPageSize(UnitAwareLineEdit* field, TextGetter getter, TextSetter setter);
    void commitMargin(UnitAwareLineEdit* field, TextGetter getter, TextSetter setter, TextGetter page,
                      void (PrintMenuBar::*lockedProportions)());
    void storeLensOrientation(int index);
    void storeAutoBlend();
    void storeTransitionWeight(int position);

    void showNumber(QLineEdit* field, TextGetter getter);
    void showLength(UnitAwareLineEdit* field, TextGetter getter);
    void showTransitionWeight();
    void showRows();
    void showCols();
    void showSideImagesToBlend();
    void showAutoBlend();
    void showChoices();
    void enableMechanicalPitch();

    PrintData& print() const;
    ImageData& image() const;

    std::unique_ptr<Ui_PrintMenuBar> ui;
    std::shared_ptr<ProjectData> m_project;
    QList<QMetaObject::Connection> m_refreshRules;
};
