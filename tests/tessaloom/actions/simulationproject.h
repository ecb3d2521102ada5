#pragma once

#include "data/lensorientationdata.h"
#include "data/projectdata.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// A project whose simulation inputs are complete: a 2 x 1.5 in print at 300 ppi
// behind a 60 lpi sheet seen from 20 in, its interlaced image written into a
// temporary folder that also takes the job's output.
class SimulationProject final {
public:
    explicit SimulationProject(const LensOrientationData& orientation = LensOrientationData::VERTICAL)
        : project(std::make_shared<ProjectData>()) {
        PrintData& print = *project->print();
        print.setOpticalPitch("60");
        print.setHorizontalResolution("300");
        print.setVerticalResolution("300");
        print.setWidth("2");
        print.setHeight("1.5");
        print.setLensOrientation(orientation);
        SimulationData& simulation = *project->simulation();
        simulation.setInterlacingDistance("20");
        simulation.setAngleOfView("30");
        simulation.setBorderSize("0.1");
        QImage image(600, 450, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, (x / 20 + y / 20) % 2 ? QColor(Qt::red) : QColor(Qt::blue));
        image.save(path("print.png"));
        simulation.setInputImageFileName(path("print.png"));
        project->setSaved(true);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    std::shared_ptr<ProjectData> project;
};
