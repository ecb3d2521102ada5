// Arbitrary bytes loaded as a project file, saved and loaded again: the second
// load must give every value of the first. A save that would not read back
// must fail and leave nothing behind.

#include "data/dataserializer.h"
#include "data/projectdata.h"
#include "fuzzscratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QDir folder;

QString enumText(const auto& value) { return QString::number(value.id()) + " " + value.name(); }

// Every value the project file stores, one line each.
QStringList values(const ProjectData& project) {
    QStringList lines;
    const auto add = [&lines](const char* name, const QString& value) {
        lines << QString(name) + "=" + value;
    };
    const auto flag = [](bool value) { return QString(value ? "true" : "false"); };
    add("created", project.creationDateTime().toString(Qt::ISODateWithMs));
    add("created.valid", flag(project.creationDateTime().isValid()));
    add("quilt.layout", enumText(project.quilt()->layout()));

    const OpticalPitchTestData& optical = *project.opticalPitchTest();
    for (const auto& [name, value] : {std::pair{"optical.type", optical.type()},
                                      {"optical.start", optical.startPitch()},
                                      {"optical.end", optical.endPitch()},
                                      {"optical.width", optical.width()},
                                      {"optical.height", optical.height()},
                                      {"optical.hr", optical.horizontalResolution()},
                                      {"optical.vr", optical.verticalResolution()}})
        add(name, value);
    const MechanicalPitchTestData& mechanical = *project.mechanicalPitchTest();
    for (const auto& [name, value] : {std::pair{"mechanical.start", mechanical.startPitch()},
                                      {"mechanical.end", mechanical.endPitch()},
                                      {"mechanical.width", mechanical.width()},
                                      {"mechanical.height", mechanical.height()},
                                      {"mechanical.hr", mechanical.horizontalResolution()},
                                      {"mechanical.vr", mechanical.verticalResolution()}})
        add(name, value);
    add("stereo.angle", project.stereoBase()->angleOfView());
    add("stereo.distance", project.stereoBase()->targetDistance());
    add("dof.pitch", project.depthOfField()->opticalPitch());
    add("dof.hr", project.depthOfField()->horizontalResolution());
    add("dof.angle", project.depthOfField()->angleOfView());

    const PrintData& print = *project.print();
    for (const auto& [name, value] : {std::pair{"print.op", print.opticalPitch()},
                                      {"print.mp", print.mechanicalPitch()},
                                      {"print.width", print.width()},
                                      {"print.height", print.height()},
                                      {"print.hr", print.horizontalResolution()},
                                      {"print.vr", print.verticalResolution()},
                                      {"print.mw", print.marginWidth()},
                                      {"print.mh", print.marginHeight()}})
        add(name, value);
    add("print.position", enumText(print.marginsPosition()));
    add("print.orientation", enumText(print.lensOrientation()));
    add("print.rows", QString::number(print.rows()));
    add("print.cols", QString::number(print.cols()));
    const ImageData& image = *print.image();
    add("image.autoBlend", flag(image.autoBlend()));
    add("image.weight", image.transitionCurveWeight());
    add("image.curve", enumText(image.transitionCurveType()));
    add("image.side", QString::number(image.sideImagesToBlend()));
    for (const std::shared_ptr<FileData>& file : *image.files()) {
        add("file.path", file->filePath());
        add("file.name", file->fileName());
        add("file.enabled", flag(file->isEnabled()));
    }

    const SimulationData& simulation = *project.simulation();
    for (const auto& [name, value] : {std::pair{"sim.index", simulation.refractiveIndex()},
                                      {"sim.input", simulation.inputImageFileName()},
                                      {"sim.angle", simulation.angleOfView()},
                                      {"sim.distance", simulation.interlacingDistance()},
                                      {"sim.border", simulation.borderSize()},
                                      {"sim.borderColor", simulation.borderColor()},
                                      {"sim.background", simulation.backgroundColor()}})
        add(name, value);
    add("sim.registration", flag(simulation.isRegistrationVisible()));
    add("shot.width", simulation.screenshot()->size().width());
    add("shot.height", simulation.screenshot()->size().height());
    add("shot.type", enumText(simulation.screenshot()->renderingType()));
    const SimulationVideoData& video = *simulation.simulationVideo();
    add("video.format", enumText(video.format()));
    add("video.resolution", enumText(video.resolution()));
    add("video.backAndForth", flag(video.isBackAndForthEnabled()));
    add("video.type", enumText(video.renderingType()));
    add("video.noFlipping", flag(video.isNoFlippingEnabled()));
    add("video.autoFrames", flag(video.isAutoFramesEnabled()));
    add("video.frames", video.frames());
    add("bokeh.blur", project.bokeh()->blurAmount());
    add("bokeh.x", project.bokeh()->focusPoint().x());
    add("bokeh.y", project.bokeh()->focusPoint().y());
    return lines;
}

[[noreturn]] void fault(const char* what, const QStringList& first = {}, const QStringList& second = {}) {
    std::fprintf(stderr, "projectfile_fuzzer: %s\n", what);
    for (qsizetype i = 0; i < std::max(first.size(), second.size()); ++i) {
        const QString a = first.value(i), b = second.value(i);
        if (a != b)
            std::fprintf(stderr, "  first:  %s\n  second: %s\n", qPrintable(a), qPrintable(b));
    }
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    folder.setPath(FuzzScratch::path() + "/projectfile");
    return !FuzzScratch::path().isEmpty() && folder.mkpath(".") ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString firstPath = folder.filePath("work/first.tessaloom");
    const QString secondPath = folder.filePath("work/second.tessaloom");
    QDir().mkpath(folder.filePath("work"));
    QFile::remove(secondPath);
    {
        QFile input(firstPath);
        if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            input.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fault("cannot write the input file");
    }

    QFile firstFile(firstPath);
    const std::unique_ptr<ProjectData> first = DataSerializer::loadProject(firstFile);
    if (!first)
        return 0;
    const QStringList firstValues = values(*first);

    QFile secondFile(secondPath);
    if (!DataSerializer::saveProject(*first, secondFile)) {
        if (QFile::exists(secondPath))
            fault("a failed save left a file");
        if (QDir(folder.filePath("work")).entryList(QDir::Files | QDir::Hidden) !=
            QStringList{"first.tessaloom"})
            fault("a failed save left a temporary file");
        return 0;
    }
    QFile reread(secondPath);
    const std::unique_ptr<ProjectData> second = DataSerializer::loadProject(reread);
    if (!second)
        fault("a saved project does not load");
    const QStringList secondValues = values(*second);
    if (firstValues != secondValues)
        fault("the saved project reads back with other values", firstValues, secondValues);
    return 0;
}
