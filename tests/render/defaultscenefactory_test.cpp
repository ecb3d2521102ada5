/*
 * Checks the scene that DefaultSceneFactory builds for a lenticular print, first as data and then
 * as pictures. The first tests populate a bare Cycles scene and look up objects and shader nodes
 * by name to compare geometry, camera, texture mapping and colours with values worked out by hand.
 * Unusable lens data must leave the scene untouched and log one line. The remaining tests render
 * through a Renderer whose driver stores each frame in a shared record, and compare mean colours
 * over pixel blocks, which evens out sampling noise.
 */
#include "framerecorder.h"

#include "render/defaultscenefactory.h"
#include "render/renderer.h"

#include "cycles/scene/camera.h"
#include "cycles/scene/mesh.h"
#include "cycles/scene/object.h"
#include "cycles/scene/scene.h"
#include "cycles/scene/shader.h"
#include "cycles/scene/shader_graph.h"
#include "cycles/scene/shader_nodes.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
const ccl::SocketType& socket(const ccl::Node* node, const char* name) {
    return *node->type->find_input(ccl::ustring(name));
}

// Gives null both when no object has the name and when its geometry is not a mesh, so callers
// assert on the result before using it. The first object with a matching name wins.
ccl::Mesh* meshOf(const ccl::Scene& scene, const char* objectName) {
    for (ccl::Object* object : scene.objects)
        if (object->name == ccl::ustring(objectName))
            return dynamic_cast<ccl::Mesh*>(object->get_geometry());
    return nullptr;
}

// The graph keeps ownership of the node; the pointer is valid as long as the shader's graph is.
const ccl::ShaderNode* nodeNamed(const ccl::Shader* shader, const char* name) {
    for (const auto& node : shader->graph->nodes)
        if (node->name == ccl::ustring(name))
            return node.get();
    return nullptr;
}

// The two colours carry alpha 0 and 7 on purpose: a factory that let alpha into the shaders would
// give values that differ from the plain RGB.
DefaultSceneFactory factory(const SphericalLens& lens, double distance, double width, double height,
                            double scale = 1.0, double border = 0.5,
                            DefaultSceneFactory::LensOrientation orientation = DefaultSceneFactory::Vertical,
                            const QString& image = "print.png") {
    return DefaultSceneFactory(lens, distance, width, height, image, scale, border, QColor(10, 20, 30, 0),
                               QColor(255, 128, 0, 7), orientation);
}

// A Qt message handler is a plain function pointer and cannot carry state, so the lines go into a
// function-local static list. That list outlives each test case and has to be cleared before use.
struct CapturedLog {
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
};
} // namespace

// Each lens contributes 32 vertices, laid out in pairs at the bottom and top edge of the print.
// The whole sheet is one strip, so three lenses give 96 vertices and 96 - 2 = 94 triangles,
// including the joints between neighbouring lenses.
TEST(DefaultSceneFactory, SheetGeometryFollowsTheLensCountAndProfile) {
    struct Case {
        const char* name;
        double width, lensSize, radius;
        int lenses;
        float sheetLeft, sheetRight;
    };
    // The sheet is made of whole lenses and may overhang the print: at width 8 and lens size 4 it
    // reaches from -6 to 6, although the print ends at -4 and 4.
    const Case cases[] = {
        {"W 8, L 4: three lenses at -4, 0, 4", 8.0, 4.0, 3.0, 3, -6.0f, 6.0f},
        {"W 2, L 4: one lens at 0", 2.0, 4.0, 3.0, 1, -2.0f, 2.0f},
        {"radius of half the lens: half circles", 2.0, 4.0, 2.0, 1, -2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double thickness = 1.0;
        ccl::Scene scene{ccl::SceneParams()};
        factory(SphericalLens(c.lensSize, c.radius, thickness, 1.5, 0.5), 30.0, c.width, 6.0)
            .populateScene(&scene);
        ASSERT_EQ(scene.objects.size(), 3u);
        const ccl::Mesh* sheet = meshOf(scene, "lenticularSheet");
        ASSERT_NE(sheet, nullptr);
        const auto& verts = sheet->get_verts();
        EXPECT_EQ(verts.size(), static_cast<std::size_t>(32 * c.lenses));
        EXPECT_EQ(sheet->num_triangles(), static_cast<std::size_t>(32 * c.lenses - 2));
        const auto [minX, maxX] =
            std::minmax_element(verts.begin(), verts.end(), [](auto& a, auto& b) { return a.x < b.x; });
        EXPECT_NEAR(minX->x, c.sheetLeft, 1e-5f);
        EXPECT_NEAR(maxX->x, c.sheetRight, 1e-5f);
        const auto [minZ, maxZ] =
            std::minmax_element(verts.begin(), verts.end(), [](auto& a, auto& b) { return a.z < b.z; });
        // The angle from the lens plane to the lens edge, seen from the centre of curvature. For
        // size 4 and radius 3 its sine is about 0.745, which puts the edges at 3 * 0.255 - 1,
        // about -0.236.
        const double alpha = std::acos(0.5 * c.lensSize / c.radius);
        // This is a bound and not an equality, since no vertex is required to sit exactly on the
        // apex.
        EXPECT_GE(minZ->z, -thickness - 1e-6);                                       // apex side
        EXPECT_NEAR(maxZ->z, c.radius * (1.0 - std::sin(alpha)) - thickness, 1e-5); // lens edges
        EXPECT_FLOAT_EQ(verts[0].y, -3.0f);
        EXPECT_FLOAT_EQ(verts[1].y, 3.0f);
        // Every strip triangle faces the camera (-z) or is a zero-area joint.
        const auto& tris = sheet->get_triangles();
        for (std::size_t t = 0; t < sheet->num_triangles(); ++t) {
            const ccl::float3 a = verts[tris[3 * t]], b = verts[tris[3 * t + 1]], d = verts[tris[3 * t + 2]];
            // The z part of the cross product gives the winding: negative means the normal points
            // to -z, and zero is what a joint triangle yields. The small tolerance absorbs
            // rounding in the joints.
            EXPECT_LE(ccl::cross(b - a, d - a).z, 1e-6f);
        }
    }
}

TEST(DefaultSceneFactory, CameraFramePanelAndShaders) {
    const double w = 8.0, h = 10.0, b = 0.5, d = 30.0, a = 0.6;
    ccl::Scene scene{ccl::SceneParams()};
    factory(SphericalLens(4.0, 3.0, 1.0, 1.57, a), d, w, h, 2.0, b).populateScene(&scene);

    const ccl::Camera* camera = scene.camera;
    // The view must hold the longer side, here 10 + 2 * 0.5 = 11, with one percent to spare. When
    // the print turns by half the angle of view, its edge comes nearer by 4.5 * sin(0.3), about
    // 1.33, so the distance used is 28.67 and q is about 0.194.
    const float q =
        1.01f * float(h + 2 * b) * 0.5f / (float(d) - float(w + 2 * b) / 2.0f * std::sin(float(a) / 2.0f));
    EXPECT_FLOAT_EQ(camera->get_fov(), 2.0f * std::atan(q));
    EXPECT_EQ(camera->get_matrix(), ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -30));
    EXPECT_EQ(camera->get_full_width(), 100);
    EXPECT_EQ(camera->get_camera_type(), 0);

    const ccl::Mesh* frame = meshOf(scene, "frame");
    ASSERT_NE(frame, nullptr);
    // Four inner and four outer corners, joined by two triangles on each side, make a ring with an
    // open middle. The outer corners lie one border outside the print: 8 / 2 + 0.5 = 4.5 across
    // and -(10 / 2 + 0.5) = -5.5 down.
    EXPECT_EQ(frame->get_verts().size(), 8u);
    EXPECT_EQ(frame->num_triangles(), 8u);
    EXPECT_FLOAT_EQ(frame->get_verts()[4].x, 4.5f);
    EXPECT_FLOAT_EQ(frame->get_verts()[6].y, -5.5f);

    const ccl::Mesh* panel = meshOf(scene, "backPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->num_triangles(), 2u);
    const ccl::Attribute* uv = panel->attributes.find(ccl::ATTR_STD_UV);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->name, ccl::ustring("UVMap"));
    // Texture coordinates are stored per triangle corner, not per vertex. Two triangles have six
    // corners, so index 5 is the last one, the lower right of the image.
    EXPECT_FLOAT_EQ(uv->data_float2()[5].x, 1.0f);
    EXPECT_FLOAT_EQ(uv->data_float2()[5].y, 0.0f);

    // Image scale 2: the central half of the image fills the panel.
    const auto* shader = dynamic_cast<const ccl::Shader*>(panel->get_used_shaders()[0]);
    ASSERT_NE(shader, nullptr);
    const ccl::ShaderNode* mapping = nodeNamed(shader, "mappingNode");
    ASSERT_NE(mapping, nullptr);
    // A scale of 2 shrinks the coordinates to 1 / 2, and the offset (1 - 0.5) / 2 = 0.25 centres
    // them, so 0 to 1 on the panel reads 0.25 to 0.75 of the image.
    EXPECT_EQ(mapping->get_float3(socket(mapping, "scale")), ccl::make_float3(0.5f, 0.5f, 1.0f));
    EXPECT_EQ(mapping->get_float3(socket(mapping, "location")), ccl::make_float3(0.25f, 0.25f, 0.0f));
    const ccl::ShaderNode* image = nodeNamed(shader, "imageTextureNode");
    EXPECT_EQ(image->get_string(socket(image, "colorspace")), ccl::u_colorspace_srgb);
    EXPECT_EQ(image->get_string(socket(image, "filename")), ccl::ustring("print.png"));

    const auto* sheetShader =
        dynamic_cast<const ccl::Shader*>(meshOf(scene, "lenticularSheet")->get_used_shaders()[0]);
    const ccl::ShaderNode* glass = nodeNamed(sheetShader, "glassNode");
    EXPECT_FLOAT_EQ(glass->get_float(socket(glass, "IOR")), 1.57f);
    EXPECT_EQ(glass->get_int(socket(glass, "distribution")), ccl::CLOSURE_BSDF_MICROFACET_BECKMANN_GLASS_ID);

    // The world takes the background's RGB; alpha has no effect.
    const ccl::ShaderNode* world = nodeNamed(scene.default_background, "backgroundNode");
    ASSERT_NE(world, nullptr);
    const ccl::float3 color = world->get_float3(socket(world, "color"));
    EXPECT_FLOAT_EQ(color.x, 1.0f);
    // The byte is simply divided by 255, giving about 0.502. A conversion from sRGB to linear
    // would give about 0.216 and fail here.
    EXPECT_NEAR(color.y, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(color.z, 0.0f);
}

TEST(DefaultSceneFactory, NoBorderAndNoAngleOfViewGiveThePlainFieldOfView) {
    ccl::Scene scene{ccl::SceneParams()};
    // Without an angle of view the sine term vanishes and the full distance of 20 counts. The
    // width of 8 is the longer side this time, so the tangent is 1.01 * 4 / 20 = 0.202.
    factory(SphericalLens(0.1, 0.1, 0.2, 1.5, 0.0), 20.0, 8.0, 6.0, 1.0, 0.0).populateScene(&scene);
    EXPECT_FLOAT_EQ(scene.camera->get_fov(), 2.0f * std::atan(1.01f * 8.0f / 2.0f / 20.0f));
}

TEST(DefaultSceneFactory, HorizontalTurnsEveryObjectAQuarterTurnButNotTheCamera) {
    ccl::Scene vertical{ccl::SceneParams()};
    ccl::Scene horizontal{ccl::SceneParams()};
    const SphericalLens lens(4.0, 3.0, 1.0, 1.5, 0.5);
    factory(lens, 30.0, 8.0, 6.0).populateScene(&vertical);
    factory(lens, 30.0, 8.0, 6.0, 1.0, 0.5, DefaultSceneFactory::Horizontal).populateScene(&horizontal);
    EXPECT_EQ(horizontal.camera->get_fov(), vertical.camera->get_fov());
    EXPECT_EQ(horizontal.camera->get_matrix(), vertical.camera->get_matrix());
    ASSERT_EQ(horizontal.objects.size(), 3u);
    for (const ccl::Object* object : horizontal.objects) {
        const ccl::Transform tfm = object->get_tfm();
        // Following the point (1, 0, 0) to (0, -1, 0) fixes the direction of the turn as well as
        // its size; a turn the other way would end at +1.
        const ccl::float3 p = ccl::transform_point(&tfm, ccl::make_float3(1, 0, 0));
        EXPECT_NEAR(p.x, 0.0f, 1e-6f);
        EXPECT_NEAR(p.y, -1.0f, 1e-6f);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    }
    for (const ccl::Object* object : vertical.objects)
        EXPECT_EQ(object->get_tfm(), ccl::transform_identity());
}

// A refusal is all or nothing: the arguments have to be checked before the first object, geometry
// or camera setting is touched, and exactly one message names the reason.
TEST(DefaultSceneFactory, RefusesArgumentsThatGiveNonFiniteGeometry) {
    struct Case {
        const char* name;
        SphericalLens lens;
        double distance;
        const char* logged;
    };
    // Radius 1.9 against a half lens of 2 would ask for the arc cosine of 1.05, which is not a
    // number. In the second case the turned edge comes nearer by 4.5 * sin(1.5), about 4.49, which
    // is more than the distance of 4. A NaN compares false with everything, so range checks alone
    // can let it through.
    const Case cases[] = {
        {"radius below half the lens", SphericalLens(4.0, 1.9, 1.0, 1.5, 0.5), 30.0, "radius of curvature"},
        {"camera inside the turned print", SphericalLens(4.0, 3.0, 1.0, 1.5, 3.0), 4.0, "viewing distance"},
        {"zero lens size", SphericalLens(0.0, 3.0, 1.0, 1.5, 0.5), 30.0, "lens size"},
        {"not a number", SphericalLens(4.0, std::nan(""), 1.0, 1.5, 0.5), 30.0, "not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog::lines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(CapturedLog::handler);
        ccl::Scene scene{ccl::SceneParams()};
        const ccl::Transform cameraBefore = scene.camera->get_matrix();
        factory(c.lens, c.distance, 8.0, 6.0).populateScene(&scene);
        // The former handler is put back before the assertions, because a failing ASSERT leaves
        // the test at once and would otherwise keep the capture installed for later tests.
        qInstallMessageHandler(previous);
        EXPECT_TRUE(scene.objects.empty());
        EXPECT_TRUE(scene.geometry.empty());
        EXPECT_EQ(scene.camera->get_matrix(), cameraBefore);
        ASSERT_EQ(CapturedLog::lines().size(), 1);
        const QString line = CapturedLog::lines().front();
        EXPECT_TRUE(line.startsWith("DefaultSceneFactory: ")) << line.toStdString();
        EXPECT_TRUE(line.contains(c.logged)) << line.toStdString();
    }
}

namespace {
// Renders the factory's scene through a background renderer into a recording driver.
class PrintRenderTest : public ::testing::Test {
protected:
    PrintRenderTest()
        : renderer([this] { return std::make_unique<RecordingDriver>(record); }) {
        renderer.setInteractiveMode(false);
    }

    // The border is fixed at 0.2, so a print of 2 by 2 has a framed side of 2.4. That size sets
    // the field of view and with it the pixel positions the tests sample.
    void setup(const SphericalLens& lens, const QString& image, double width = 2.0, double height = 2.0,
               const QColor& world = Qt::black) {
        renderer.setupScene(std::make_unique<DefaultSceneFactory>(lens, Distance, width, height, image, 1.0,
                                                                  0.2, QColor(Qt::black), world,
                                                                  DefaultSceneFactory::Vertical));
        renderer.setSamples(16);
    }

    // The wait has to come last: rendering goes on in the background, and reading the record
    // earlier could show an unfinished or previous frame.
    void render() {
        renderer.restart(Size, Size);
        renderer.render();
        renderer.wait();
    }

    // Mean colour of [x0, x1) x [y0, y1), y = 0 at the bottom of the picture.
    ccl::float3 mean(int x0, int y0, int x1, int y1) const {
        // The driver writes to the same record, so the pixels are read under its lock.
        std::scoped_lock lock(record->mutex);
        ccl::float3 sum;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Rows follow one another from the bottom, three floats per pixel: pixel (8, 20)
                // starts at (20 * 32 + 8) * 3 = 1944.
                const float* p = &record->rgb[static_cast<std::size_t>((y * Size + x) * 3)];
                sum += ccl::make_float3(p[0], p[1], p[2]);
            }
        return sum / static_cast<float>((x1 - x0) * (y1 - y0));
    }

    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    QString save(const QImage& image, const char* name) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    static constexpr int Size = 32;
    static constexpr double Distance = 10.0;
    QTemporaryDir folder;
    // Must stay declared before the renderer. Members are destroyed in reverse order, so the
    // renderer and its driver go first, while the record and the image folder still exist.
    std::shared_ptr<FrameRecord> record = std::make_shared<FrameRecord>();
    Renderer renderer;
};

void expectColor(ccl::float3 actual, ccl::float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST_F(PrintRenderTest, IndexOneShowsThePrintUprightAndUnmirrored) {
    QImage quadrants(64, 64, QImage::Format_RGB32);
    const QColor colors[4] = {Qt::red, Qt::green, Qt::blue,
                              Qt::white}; // top-left, top-right, bottom-left, -right
    // The row half counts 2 and the column half 1, so pixel (40, 10) takes entry 1, green.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            quadrants.setPixelColor(x, y, colors[(y >= 32) * 2 + (x >= 32)]);
    // With an index of 1 the lenses do not bend light, so the print appears as if uncovered. The
    // view is about 1.279 to each side at the print, hence the panel's half width of 1 covers
    // about 12.5 of the 16 pixels from the centre.
    setup(SphericalLens(0.1, 0.06, 0.165, 1.0, 0.9), save(quadrants, "quadrants.png"));
    render();
    // The panel spans about pixels 3.5 to 28.5; the quadrant centres lie near 9.75 and 22.25.
    expectColor(mean(8, 20, 12, 24), {1, 0, 0}, 0.02f);
    // Blocks with a high y belong to the upper half of the picture, while QImage counts rows from
    // the top. A flipped or mirrored print would swap these colours.
    expectColor(mean(20, 20, 24, 24), {0, 1, 0}, 0.02f);
    expectColor(mean(8, 8, 12, 12), {0, 0, 1}, 0.02f);
    expectColor(mean(20, 8, 24, 12), {1, 1, 1}, 0.02f);
    expectColor(mean(0, 0, 2, 2), {0, 0, 0}, 1e-3f); // the world in the corner
}

TEST_F(PrintRenderTest, NearlyFlatLensesDarkenAWhitePanelByTheFresnelReflection) {
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    setup(SphericalLens(0.1, 1.0, 0.2, 1.57, 0.2), save(white, "white.png"));
    render();
    // At normal incidence a surface of index 1.57 reflects ((1.57 - 1) / (1.57 + 1))^2, about
    // 0.0492. The black world adds nothing to the reflection, so about 0.951 of the white remains.
    // The loss counts once, for a single glass surface.
    expectColor(mean(12, 12, 20, 20), ccl::make_float3(1.0f - 0.0492f), 0.006f);
}

TEST_F(PrintRenderTest, MissingImageShowsMagenta) {
    setup(SphericalLens(0.1, 0.06, 0.165, 1.0, 0.9), folder.filePath("missing.png"));
    render();
    expectColor(mean(12, 12, 20, 20), {1, 0, 1}, 1e-3f);
}

TEST_F(PrintRenderTest, TurningTheCameraFlipsBetweenTheTwoViews) {
    // Two views interlaced at the lens pitch: in each lens cell the left half is red and
    // the right half blue. The lenses focus on the print, so each viewing direction
    // sees one half of every cell.
    const double pitch = 0.1, width = 2.0;
    const int pixels = 400;
    QImage interlaced(pixels, pixels, QImage::Format_RGB32);
    for (int x = 0; x < pixels; ++x) {
        // Takes the centre of the pixel. Each pixel is 0.005 wide, so a lens cell of 0.1 covers 20
        // of them, ten red and ten blue.
        const double px = -width / 2 + (x + 0.5) * width / pixels;
        // Distance to the nearest lens centre, which lies at a multiple of the pitch. Pixel 0 is
        // at -0.9975, or 0.0025 to the right of the lens at -1, and so becomes blue.
        const double fromCentre = px - std::round(px / pitch) * pitch;
        const QColor color = fromCentre < 0 ? QColor(Qt::red) : QColor(Qt::blue);
        for (int y = 0; y < pixels; ++y)
            interlaced.setPixelColor(x, y, color);
    }
    const double n = 1.57, radius = 0.06;
    // For these values the thickness is about 0.165.
    const double thickness = n * radius / (n - 1.0); // paraxial focus on the print
    // Follows the ray from the edge of a cell through the lens: about 0.294 rad inside the glass,
    // 0.472 rad outside after refraction, doubled to about 0.944 for both sides.
    const double angle = 2.0 * std::asin(n * std::sin(std::atan(0.5 * pitch / thickness)));
    setup(SphericalLens(pitch, radius, thickness, n, angle), save(interlaced, "interlaced.png"));

    const std::shared_ptr<CameraController> camera = renderer.cameraController();
    struct Case {
        float angle;
        bool redWins;
    };
    // The camera turned to +x looks towards -x and sees the left (red) half of each cell.
    const Case cases[] = {{static_cast<float>(-angle / 4), true}, {static_cast<float>(angle / 4), false}};
    // A quarter of the angle, about 0.236 rad, lies midway between the border of the two views and
    // the end of the range, so neither view mixes much with the other. A negative turn about Y
    // moves the camera to +x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        camera->rotate(c.angle, CameraController::Y);
        render();
        const ccl::float3 centre = mean(10, 10, 22, 22);
        if (c.redWins)
            EXPECT_GT(centre.x, 3.0f * centre.z);
        else
            EXPECT_GT(centre.z, 3.0f * centre.x);
    }
}
