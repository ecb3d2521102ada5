#pragma once

#include <QObject>

class QTabWidget;
class SimulationVideoAction;
class VideoTabWidget;

// Shows a generated simulation video as the video tab's first sequence and
// brings the tab to the front once that sequence is loaded. GUI thread only.
class VideoTabMediator final : public QObject {
    Q_OBJECT
public:
    VideoTabMediator(SimulationVideoAction* videoAction, VideoTabWidget* videoTab, QTabWidget* tabWidget,
                     QObject* parent);
};
