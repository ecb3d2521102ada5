#pragma once

#include <QAction>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class SimulationMediator;
class StatusController;

// What the two pitch-test actions share: parameter dialog, then the PNG's
// name, then the worker on the pool under "Generating pitch test" while the
// live simulation pauses. GUI thread only; the job counts among the running jobs.
class PitchTestAction : public QAction {
    Q_OBJECT
public:
    void setSimulationMediator(std::shared_ptr<SimulationMediator> hub) { m_hub = std::move(hub); }
    std::shared_ptr<SimulationMediator> simulationMediator() const { return m_hub; }

    void execute();
    // Shows the parameter dialog; true when the user generated.
    virtual bool collectData() = 0;
    // The chosen path, empty when cancelled.
    QString selectOutputFile();
    virtual void createPitchTest(const QString& outputFile) = 0;

protected:
    PitchTestAction(QWidget* parent, const QString& iconName, const QString& dialogTitle);

    virtual bool hasModel() const = 0;
    // Runs content in the modal parameter dialog; true when it ended accepted.
    bool runDialog(QWidget* content);
    void startJob(QObject* worker, std::function<void()> run,
                  const std::shared_ptr<StatusController>& controller);

private:
    QWidget* parentWidget() const;

    QString m_iconName;
    QString m_dialogTitle;
    std::shared_ptr<SimulationMediator> m_hub;
};
