#include "tessaloom/gui/window/videotabmediator.h"

#include "tessaloom/gui/panels/simulationvideoaction.h"
#include "tessaloom/gui/panels/videotabwidget.h"

#include <QTabWidget>

VideoTabMediator::VideoTabMediator(SimulationVideoAction* videoAction, VideoTabWidget* videoTab,
                                   QTabWidget* tabWidget, QObject* parent)
    : QObject(parent) {
    connect(videoAction, &SimulationVideoAction::videoLoaded, videoTab, &VideoTabWidget::setFrames);
    connect(videoTab, &VideoTabWidget::frames1Loaded, this,
            [videoTab, tabWidget] { tabWidget->setCurrentWidget(videoTab); });
}
