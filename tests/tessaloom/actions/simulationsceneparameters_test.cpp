#include "tessaloom/actions/simulationsceneparameters.h"

#include "data/projectdata.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct Print {
    const char* width;
    const char* height;
    const char* marginWidth = "";
    const char* marginHeight = "";
    const char* horizontal = "300";
    const char* vertical = "300";
    bool registration = true;
    const LensOrientationData* orientation = &LensOrientationData::VERTICAL;
    const char* angle = "30";
};

// A real interlaced picture, and a file that only carries the name of one.
QString printFile(const char* name, bool picture) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (picture) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.save(path, "PNG");
    } else {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    }
    return path;
}

SimulationSceneParameters scene(const Print& print, const QString& image = printFile("p.png", true)) {
    ProjectData project;
    PrintData& data = *project.print();
    data.setOpticalPitch("60");
    data.setWidth(print.width);
    data.setHeight(print.height);
    data.setMarginWidth(print.marginWidth);
    data.setMarginHeight(print.marginHeight);
    data.setHorizontalResolution(print.horizontal);
    data.setVerticalResolution(print.vertical);
    data.setLensOrientation(*print.orientation);
    SimulationData& simulation = *project.simulation();
    simulation.setInterlacingDistance("20");
    simulation.setAngleOfView(print.angle);
    simulation.setRegistrationVisible(print.registration);
    simulation.setBorderSize("0.25");
    simulation.setInputImageFileName(image);
    return SimulationSceneParameters::fromProject(project);
}
} // namespace

TEST(SimulationSceneParametersTest, PrintSizeAndScaleFollowThePageAndTheRegistration) {
    const struct {
        const char* name;
        Print print;
        double width;
        double height;
        double scale;
    } cases[] = {
        // 4.001 in at 300 ppi is 1200.3 pixels: snapped to 1200.
        {"snapped to printer pixels", {"4.001", "3"}, 4.0, 3.0, 1.0},
        {"half a pixel rounds up", {"4.125", "3", "", "", "4", "4"}, 4.25, 3.0, 1.0},
        {"registration shown: the whole page", {"10", "8", "1", "1"}, 10.0, 8.0, 1.0},
        {"registration hidden: the content, enlarged",
         {"10", "8", "0.5", "0", "600", "600", false},
         9.0,
         7.2,
         10.0 / 9.0},
        {"horizontal lenses exchange width and height",
         {"4", "3", "", "", "300", "600", true, &LensOrientationData::HORIZONTAL},
         3.0,
         4.0,
         1.0},
        {"a content area of nothing divides by nothing",
         {"10", "8", "5", "0", "300", "300", false},
         0.0,
         0.0,
         1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulationSceneParameters parameters = scene(c.print);
        EXPECT_NEAR(parameters.printWidth(), c.width, 1e-12);
        EXPECT_NEAR(parameters.printHeight(), c.height, 1e-12);
        EXPECT_NEAR(parameters.imageScale(), c.scale, 1e-12);
        EXPECT_TRUE(std::isfinite(parameters.imageScale()));
    }
}

TEST(SimulationSceneParametersTest, OrientationAxisAndBarsFollowTheLenses) {
    const SimulationSceneParameters vertical = scene({"4", "3"});
    EXPECT_EQ(vertical.orientation(), DefaultSceneFactory::Vertical);
    EXPECT_EQ(vertical.rotationAxis(), CameraController::Y);

    const SimulationSceneParameters horizontal =
        scene({"4", "3", "", "", "300", "300", true, &LensOrientationData::HORIZONTAL});
    EXPECT_EQ(horizontal.orientation(), DefaultSceneFactory::Horizontal);
    EXPECT_EQ(horizontal.rotationAxis(), CameraController::X);

    const struct {
        const char* angle;
        int halfRange;
    } bars[] = {{"45", 23}, {"30", 15}, {"0", 0}, {"10.9", 5}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.angle);
        EXPECT_EQ(scene({"4", "3", "", "", "300", "300", true, &LensOrientationData::VERTICAL, bar.angle})
                      .barHalfRange(),
                  bar.halfRange);
    }
}

TEST(SimulationSceneParametersTest, LensColoursAndImageComeFromTheProject) {
    const SimulationSceneParameters parameters = scene({"4", "3"});
    const SphericalLens expected =
        SphericalLens::lensWithOptimalFocusOnBackPlane(1.57, 30 * 0.017453292519943295, 1.0 / 60, 20);
    EXPECT_DOUBLE_EQ(parameters.lens().lensSize(), expected.lensSize());
    EXPECT_DOUBLE_EQ(parameters.lens().radiusOfCurvature(), expected.radiusOfCurvature());
    EXPECT_DOUBLE_EQ(parameters.lens().angleOfView(), expected.angleOfView());
    EXPECT_DOUBLE_EQ(parameters.viewingDistance(), 20.0);
    EXPECT_DOUBLE_EQ(parameters.borderSize(), 0.25);
    EXPECT_EQ(parameters.borderColor(), QColor(Qt::white));
    EXPECT_EQ(parameters.backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(parameters.imagePath(), printFile("p.png", true));
    EXPECT_NE(parameters.createFactory(), nullptr);
}

// The renderer's own texture reader never sees a file the view decoder refuses.
TEST(SimulationSceneParametersTest, AnImageThatIsNoJpegPngOrTiffIsNotHandedToTheRenderer) {
    EXPECT_EQ(scene({"4", "3"}, printFile("p-svg.png", false)).imagePath(), QString());
}
