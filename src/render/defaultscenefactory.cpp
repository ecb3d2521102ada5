/*
 * Builds a renderable print in a scene from the numbers given to the constructor. populateScene
 * first has argumentsGiveFiniteScene vet them, then sets up the camera and world the scene already
 * has, and adds three meshes: frame, image panel and lens sheet. Each mesh gets its own shader and
 * an object, and all three objects share one transform so that they stay aligned. The helpers
 * above it create nodes through the scene and hand back plain pointers that are used only while
 * the scene is being filled.
 */
#include "render/defaultscenefactory.h"

#include "common/geometry/lensutils.h"

#include "cycles/scene/camera.h"
#include "cycles/scene/mesh.h"
#include "cycles/scene/object.h"
#include "cycles/scene/scene.h"
#include "cycles/scene/shader.h"
#include "cycles/scene/shader_graph.h"
#include "cycles/scene/shader_nodes.h"
#include "cycles/util/colorspace.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Must be at least 2, because the angle step between profile points divides by ProfileSamples - 1.
constexpr int ProfileSamples = 16;

// The lookup result is dereferenced at once, so the name must be an input that the node's type
// really has.
const ccl::SocketType& socket(const ccl::Node* node, const char* name) {
    return *node->type->find_input(ccl::ustring(name));
}

ccl::float3 rgbOf(const QColor& color) {
    return ccl::make_float3(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                            static_cast<float>(color.blueF()));
}

// Reads the list, extends it and sets it back, so that the change goes through the mesh's socket.
// The triangles name shader index 0, which is this shader because each mesh here gets exactly one.
void appendShader(ccl::Mesh* mesh, ccl::Shader* shader) {
    ccl::array<ccl::Node*> shaders = mesh->get_used_shaders();
    shaders.push_back_slow(shader);
    mesh->set(socket(mesh, "used_shaders"), shaders);
}

void addObject(ccl::Scene* scene, ccl::Mesh* mesh, const char* name, const ccl::Transform& tfm) {
    auto* object = scene->create_node<ccl::Object>();
    object->name = ccl::ustring(name);
    object->set(socket(object, "geometry"), static_cast<ccl::Node*>(mesh));
    object->set(socket(object, "tfm"), tfm);
    object->tag_update(scene);
}

// Emission makes the surface show its colour without any lamp in the scene.
ccl::Shader* createEmissionShader(ccl::Scene* scene, const char* name, const QColor& color) {
    auto* shader = scene->create_node<ccl::Shader>();
    shader->name = ccl::ustring(name);
    auto graph = std::make_unique<ccl::ShaderGraph>();
    auto* emission = graph->create_node<ccl::EmissionNode>();
    emission->name = ccl::ustring("emissionNode");
    emission->set(socket(emission, "strength"), 1.0f);
    emission->set(socket(emission, "color"), rgbOf(color));
    // Links are made while the graph is still held here; set_graph takes it over and leaves the
    // local pointer null.
    graph->connect(emission->output("Emission"), graph->output()->input("Surface"));
    shader->set_graph(std::move(graph));
    shader->tag_update(scene);
    return shader;
}

// The chain is UV coordinates, mapping, image, emission. imageScale is a divisor below, so it must
// not be 0; argumentsGiveFiniteScene sees to that.
ccl::Shader* createBackPanelShader(ccl::Scene* scene, const QString& imagePath, double imageScale) {
    auto* shader = scene->create_node<ccl::Shader>();
    shader->name = ccl::ustring("backPanelShader");
    auto graph = std::make_unique<ccl::ShaderGraph>();

    auto* coordinates = graph->create_node<ccl::TextureCoordinateNode>();
    coordinates->name = ccl::ustring("textureCoordinateNode");

    // Scales the image by s about the panel's centre.
    const double inverse = 1.0 / imageScale;
    // Enlarging the image means sampling less of it, hence the inverse. A scale of 2 gives 0.5 and
    // an offset of 0.25, so UV 0..1 becomes 0.25..0.75 and the centre 0.5 stays put.
    const auto offset = static_cast<float>((1.0 - inverse) / 2.0);
    auto* mapping = graph->create_node<ccl::MappingNode>();
    mapping->name = ccl::ustring("mappingNode");
    mapping->set(socket(mapping, "scale"),
                 ccl::make_float3(static_cast<float>(inverse), static_cast<float>(inverse), 1.0f));
    mapping->set(socket(mapping, "location"), ccl::make_float3(offset, offset, 0.0f));

    auto* image = graph->create_node<ccl::ImageTextureNode>();
    image->name = ccl::ustring("imageTextureNode");
    image->set(socket(image, "filename"), ccl::ustring(imagePath.toStdString()));
    // Declares the file's values as sRGB, so they are converted to linear light before being
    // emitted.
    image->set(socket(image, "colorspace"), ccl::u_colorspace_srgb);

    auto* emission = graph->create_node<ccl::EmissionNode>();
    emission->name = ccl::ustring("emissionNode");
    emission->set(socket(emission, "strength"), 1.0f);

    graph->connect(coordinates->output("UV"), mapping->input("Vector"));
    graph->connect(mapping->output("Vector"), image->input("Vector"));
    graph->connect(image->output("Color"), emission->input("Color"));
    graph->connect(emission->output("Emission"), graph->output()->input("Surface"));
    shader->set_graph(std::move(graph));
    shader->tag_update(scene);
    return shader;
}

// White, perfectly smooth glass: the sheet bends light by the given index but adds no tint or blur
// of its own.
ccl::Shader* createLenticularSheetShader(ccl::Scene* scene, double refractiveIndex) {
    auto* shader = scene->create_node<ccl::Shader>();
    shader->name = ccl::ustring("lenticularSheetShader");
    auto graph = std::make_unique<ccl::ShaderGraph>();
    auto* glass = graph->create_node<ccl::GlassBsdfNode>();
    glass->name = ccl::ustring("glassNode");
    glass->set(socket(glass, "distribution"), ccl::ustring("beckmann"));
    glass->set(socket(glass, "color"), ccl::make_float3(1.0f, 1.0f, 1.0f));
    glass->set(socket(glass, "IOR"), static_cast<float>(refractiveIndex));
    glass->set(socket(glass, "roughness"), 0.0f);
    graph->connect(glass->output("BSDF"), graph->output()->input("Surface"));
    shader->set_graph(std::move(graph));
    shader->tag_update(scene);
    return shader;
}

// The curved front face of the sheet: 16 profile points per lens across its whole arc,
// two vertices (bottom and top edge) per point, joined into one strip of quads.
ccl::Mesh* createLenticularSheet(ccl::Scene* scene, const SphericalLens& lens, double width, double height) {
    auto* mesh = scene->create_node<ccl::Mesh>();
    mesh->name = ccl::ustring("lenticularSheetMesh");
    mesh->set(socket(mesh, "subdivision_type"), 0);

    const double size = lens.lensSize();
    const double radius = lens.radiusOfCurvature();
    const double thickness = lens.thickness();
    // Angle at which the arc meets the lens edge. For size 2 and radius 2 it is acos(0.5), 60
    // degrees, so the arc runs from 60 to 120 degrees. A radius of exactly half the size gives 0
    // and a full half circle; a shorter one would give NaN.
    const double alpha = std::acos(0.5 * size / radius);
    // start is the left edge of the first lens, as the centres below are half a lens further on.
    const auto [start, count] = LensUtils::sheetStartAndLensCount(width, size);
    const auto halfHeight = static_cast<float>(height * 0.5);

    ccl::array<ccl::float3> verts;
    // push_back_reserved does not grow the array, so this must cover every vertex: 2 lenses need 2
    // * 16 * 2 = 64.
    verts.reserve(static_cast<std::size_t>(count) * ProfileSamples * 2);
    for (int i = 0; i < count; ++i) {
        const double centre = start + size * (i + 0.5);
        for (int j = 0; j < ProfileSamples; ++j) {
            // Dividing by ProfileSamples - 1 puts the first and last points exactly on the lens
            // edges; in the 60 to 120 degree example the step is 4 degrees. Neighbouring lenses
            // therefore meet at the same x and z, and the quad joining them has practically no
            // width.
            const double theta = alpha + j * (std::numbers::pi - 2.0 * alpha) / (ProfileSamples - 1);
            const auto x = static_cast<float>(centre - radius * std::cos(theta));
            // The crest, where the sine is 1, lies at -thickness, on the camera's side of the
            // print at z = 0. The edges lie closer to the print: with radius 2 and 60 degrees, by
            // about 0.27.
            const auto z = static_cast<float>(radius * (1.0 - std::sin(theta)) - thickness);
            verts.push_back_reserved(ccl::make_float3(x, -halfHeight, z));
            verts.push_back_reserved(ccl::make_float3(x, halfHeight, z));
        }
    }
    // Counted before the array is handed to the mesh, so nothing below depends on what the setter
    // leaves in it.
    const int vertexCount = static_cast<int>(verts.size());
    mesh->set(socket(mesh, "verts"), verts);
    // The second number is room for triangles. The strip needs two fewer than there are vertices,
    // 62 for 64, so this is enough.
    mesh->reserve_mesh(vertexCount, vertexCount);
    // Even indices are bottom vertices and odd ones top, so k - 2 and k - 1 are the previous
    // profile point. Both triangles wind the same way, with normals towards the camera at negative
    // z; glass depends on this to tell entering light from leaving light. The last argument keeps
    // the facets flat.
    for (int k = 2; k < vertexCount; k += 2) {
        mesh->add_triangle(k + 1, k, k - 2, 0, false);
        mesh->add_triangle(k - 1, k + 1, k - 2, 0, false);
    }
    return mesh;
}
} // namespace

DefaultSceneFactory::DefaultSceneFactory(const SphericalLens& lens, double viewingDistance, double printWidth,
                                         double printHeight, const QString& imagePath, double imageScale,
                                         double borderSize, const QColor& borderColor,
                                         const QColor& backgroundColor, LensOrientation orientation)
    : lens(lens)
    , viewingDistance(viewingDistance)
    , printWidth(printWidth)
    , printHeight(printHeight)
    , imagePath(imagePath)
    , imageScale(imageScale)
    , borderSize(borderSize)
    , borderColor(borderColor)
    , backgroundColor(backgroundColor)
    , orientation(orientation) {}

// Full angle, in radians, that fits the larger framed side with a 1 percent margin. The distance
// is shortened by half the framed width times the sine of half the lens's angle of view. For an 8
// by 10 print with border 1, distance 20 and an angle of view of 60 degrees, q is 6.06 / 17.5 =
// 0.346 and the result about 0.667.
float DefaultSceneFactory::fieldOfView() const {
    const auto w = static_cast<float>(printWidth);
    const auto h = static_cast<float>(printHeight);
    const auto b = static_cast<float>(borderSize);
    const auto d = static_cast<float>(viewingDistance);
    const auto a = static_cast<float>(lens.angleOfView());
    const float q = 1.01f * std::max(w + 2.0f * b, h + 2.0f * b) * 0.5f /
                    (d - (w + 2.0f * b) / 2.0f * std::sin(a / 2.0f));
    return 2.0f * std::atan(q);
}

// Runs before anything is written to the scene. The tests go from general to specific and stop at
// the first failure, so one reason is logged.
bool DefaultSceneFactory::argumentsGiveFiniteScene() const {
    const auto fail = [](const QString& why) {
        qCritical().noquote() << "DefaultSceneFactory: " + why + "; the scene is left empty";
        return false;
    };
    const double values[] = {lens.lensSize(),    lens.radiusOfCurvature(),
                             lens.thickness(),   lens.refractiveIndex(),
                             lens.angleOfView(), viewingDistance,
                             printWidth,         printHeight,
                             imageScale,         borderSize};
    // Coming first, this lets the comparisons below work on real numbers, as NaN and infinity are
    // already out.
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); }))
        return fail("a scene argument is not a finite number");
    if (!(lens.lensSize() > 0.0))
        return fail(QString("the lens size %1 is not positive").arg(lens.lensSize()));
    // Keeps the argument of acos in createLenticularSheet at 1 or less.
    if (!(lens.radiusOfCurvature() >= 0.5 * lens.lensSize()))
        return fail(QString("the radius of curvature %1 is shorter than half the lens size %2")
                        .arg(lens.radiusOfCurvature())
                        .arg(lens.lensSize()));
    if (!(imageScale > 0.0))
        return fail(QString("the image scale %1 is not positive").arg(imageScale));
    const auto w = static_cast<float>(printWidth);
    const auto b = static_cast<float>(borderSize);
    // The same float expression as the divisor in fieldOfView, so both round alike; change them
    // together. With a framed width of 10 and a half angle of 30 degrees the distance must exceed
    // 2.5.
    const float divisor = static_cast<float>(viewingDistance) -
                          (w + 2.0f * b) / 2.0f * std::sin(static_cast<float>(lens.angleOfView()) / 2.0f);
    if (!(divisor > 0.0f))
        return fail(QString("the viewing distance %1 is too short for the print").arg(viewingDistance));
    // Finite doubles can still overflow in float arithmetic, and infinity over infinity would show
    // up here as NaN.
    if (!std::isfinite(fieldOfView()))
        return fail("the field of view is not finite");
    return true;
}

void DefaultSceneFactory::populateScene(ccl::Scene* scene) {
    if (!scene || !argumentsGiveFiniteScene())
        return;

    // 1. The dynamic BVH.
    scene->params.bvh_type = ccl::BVH_TYPE_DYNAMIC;

    // 2. Object transform: a quarter turn about the viewing axis for horizontal lenticules.
    const ccl::Transform tfm =
        orientation == Horizontal
            ? ccl::transform_rotate(-std::numbers::pi_v<float> / 2.0f, ccl::make_float3(0, 0, 1))
            : ccl::transform_identity();

    // 3. Camera at (0, 0, -D) looking along +z, showing the framed print whole.
    ccl::Camera* camera = scene->camera;
    // One angle serves both directions because the image set below is square, and fieldOfView
    // already took the larger side. The print therefore also fits in height and width after the
    // quarter turn.
    camera->set(socket(camera, "fov"), fieldOfView());
    camera->set(socket(camera, "camera_type"), 0);
    camera->set(socket(camera, "full_width"), 100);
    camera->set(socket(camera, "full_height"), 100);
    camera->set(socket(camera, "matrix"),
                ccl::make_transform(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -static_cast<float>(viewingDistance)));
    camera->need_flags_update = true;
    // Comes after the sockets are set, since the camera works out its derived state from them.
    camera->update(scene);

    // 4. World of one colour.
    {
        auto graph = std::make_unique<ccl::ShaderGraph>();
        auto* background = graph->create_node<ccl::BackgroundNode>();
        background->name = ccl::ustring("backgroundNode");
        background->set(socket(background, "color"), rgbOf(backgroundColor));
        background->set(socket(background, "strength"), 1.0f);
        graph->connect(background->output("Background"), graph->output()->input("Surface"));
        // The scene brings its own background shader, so only its graph is replaced. Filling the
        // same scene again overwrites the world and camera but adds further meshes and objects.
        scene->default_background->set_graph(std::move(graph));
        scene->default_background->tag_update(scene);
    }

    const auto halfWidth = static_cast<float>(printWidth * 0.5);
    const auto halfHeight = static_cast<float>(printHeight * 0.5);
    // Built from the already rounded half size, so that a border of 0 lands exactly on the inner
    // corners and the ring has no area.
    const auto outerWidth = static_cast<float>(static_cast<double>(halfWidth) + borderSize);
    const auto outerHeight = static_cast<float>(static_cast<double>(halfHeight) + borderSize);

    // 5. Frame ring.
    {
        ccl::Shader* shader = createEmissionShader(scene, "frameShader", borderColor);
        auto* mesh = scene->create_node<ccl::Mesh>();
        mesh->name = ccl::ustring("frameMesh");
        mesh->set(socket(mesh, "subdivision_type"), 0);
        mesh->reserve_mesh(8, 8);
        ccl::array<ccl::float3> verts;
        verts.reserve(8);
        // Indices 0 to 3 are the inner corners and 4 to 7 the outer ones, both starting at
        // positive x and y and going round in the same order, so inner corner n faces outer corner
        // n + 4.
        const std::pair<float, float> corners[8] = {{halfWidth, halfHeight},     {-halfWidth, halfHeight},
                                                    {-halfWidth, -halfHeight},   {halfWidth, -halfHeight},
                                                    {outerWidth, outerHeight},   {-outerWidth, outerHeight},
                                                    {-outerWidth, -outerHeight}, {outerWidth, -outerHeight}};
        for (const auto& [x, y] : corners)
            verts.push_back_reserved(ccl::make_float3(x, y, 0.0f));
        mesh->set(socket(mesh, "verts"), verts);
        // Two triangles fill each side of the ring, in the order top, left, bottom, right. The
        // middle stays open for the panel, which lies in the same plane and would otherwise
        // overlap it.
        const int triangles[8][3] = {{0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
                                     {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
        for (const auto& t : triangles)
            mesh->add_triangle(t[0], t[1], t[2], 0, false);
        appendShader(mesh, shader);
        addObject(scene, mesh, "frame", tfm);
    }

    // 6. Print panel with the image, u along x and v along y.
    {
        ccl::Shader* shader = createBackPanelShader(scene, imagePath, imageScale);
        auto* mesh = scene->create_node<ccl::Mesh>();
        mesh->name = ccl::ustring("backpanelMesh");
        mesh->set(socket(mesh, "subdivision_type"), 0);
        mesh->reserve_mesh(4, 2);
        ccl::array<ccl::float3> verts;
        verts.reserve(4);
        verts.push_back_reserved(ccl::make_float3(halfWidth, halfHeight, 0.0f));
        verts.push_back_reserved(ccl::make_float3(-halfWidth, halfHeight, 0.0f));
        verts.push_back_reserved(ccl::make_float3(-halfWidth, -halfHeight, 0.0f));
        verts.push_back_reserved(ccl::make_float3(halfWidth, -halfHeight, 0.0f));
        mesh->set(socket(mesh, "verts"), verts);
        mesh->add_triangle(0, 1, 2, 0, false);
        mesh->add_triangle(0, 2, 3, 0, false);
        // UVs are stored per triangle corner and the buffer is sized from the triangles present,
        // so both triangles must be added before this; otherwise the six values copied below would
        // not fit.
        ccl::float2* uv = mesh->attributes.add(ccl::ATTR_STD_UV, ccl::ustring("UVMap"))->data_float2();
        // Follows the triangle corners 0, 1, 2 and 0, 2, 3, so the shared vertices 0 and 2 appear
        // twice. Changing the triangle order means changing this list.
        const ccl::float2 corners[6] = {{1, 1}, {0, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 0}};
        std::copy(std::begin(corners), std::end(corners), uv);
        appendShader(mesh, shader);
        addObject(scene, mesh, "backPanel", tfm);
    }

    // 7. Lens sheet.
    {
        ccl::Shader* shader = createLenticularSheetShader(scene, lens.refractiveIndex());
        // Width and height are those of the unturned print; for horizontal lenticules the shared
        // transform turns the sheet together with the image.
        ccl::Mesh* mesh = createLenticularSheet(scene, lens, printWidth, printHeight);
        appendShader(mesh, shader);
        addObject(scene, mesh, "lenticularSheet", tfm);
    }
}
