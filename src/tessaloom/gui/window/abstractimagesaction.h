#pragma once

#include "common/observer.h"

#include <QAction>
#include <QList>
#include <QString>

class PrintData;
class QWidget;

// Base of the two actions that fill the project's sequence of views from image
// files: the one selection dialog, with its "Load in reverse order" box, and
// the records made for the chosen paths. GUI thread only.
class AbstractImagesAction : public QAction, public Observer<PrintData> {
    Q_OBJECT
public:
    // The files the dialog offers. Both TIFF spellings, so that four-letter TIFF views can be chosen.
    static const QString imageFilter;

protected:
    explicit AbstractImagesAction(QWidget* parent);

    // The chosen paths in the dialog's order, reversed when the box was ticked
    // at the end; empty when the user cancelled.
    QList<QString> selectImages();
    // Appends one new view per path, in order; the same file may come twice.
    static void appendViews(PrintData& print, const QList<QString>& paths);

private:
    QWidget* parentWidget() const;
};
