/*
 * Checks the scene layer beneath the renderer: nodes whose values are set through sockets looked
 * up by name, the scene that creates and deletes such nodes, and the graph that links shader
 * nodes. A socket belongs to a node type, so it has to be looked up on the same kind of node that
 * it is then used with. The device list is checked last.
 */
#include "cycles/device/device.h"
#include "cycles/scene/camera.h"
#include "cycles/scene/mesh.h"
#include "cycles/scene/object.h"
#include "cycles/scene/scene.h"
#include "cycles/scene/shader.h"
#include "cycles/scene/shader_graph.h"
#include "cycles/scene/shader_nodes.h"

#include <gtest/gtest.h>

using ccl::ustring;

namespace {
const ccl::SocketType& socket(const ccl::Node& node, const char* name) {
    const ccl::SocketType* s = node.type->find_input(ustring(name));
    EXPECT_NE(s, nullptr) << name;
    return *s;
}
} // namespace

TEST(Node, SocketsStoreWhatWasSetAndEnumsTakeTheirNames) {
    ccl::Camera camera;
    EXPECT_EQ(camera.type->find_input(ustring("no such socket")), nullptr);
    camera.set(socket(camera, "fov"), 0.5f);
    // The numbers are three rows of four with the translation in the last column, here (1, 2, -3)
    // with no rotation.
    const ccl::Transform m = ccl::make_transform(1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, -3);
    camera.set(socket(camera, "matrix"), m);
    camera.set(socket(camera, "camera_type"), 0);
    camera.set(socket(camera, "full_width"), 100);
    EXPECT_FLOAT_EQ(camera.get_fov(), 0.5f);
    EXPECT_EQ(camera.get_matrix(), m);
    EXPECT_EQ(camera.get_full_width(), 100);
    EXPECT_EQ(camera.get_full_height(), 512); // default kept

    ccl::GlassBsdfNode glass;
    glass.set(socket(glass, "distribution"), ustring("beckmann"));
    // The socket is set by name but holds the matching integer, so it is read back with get_int().
    EXPECT_EQ(glass.get_int(socket(glass, "distribution")), ccl::CLOSURE_BSDF_MICROFACET_BECKMANN_GLASS_ID);
    glass.set(socket(glass, "distribution"), "no such distribution"); // refused, value kept
    EXPECT_EQ(glass.get_int(socket(glass, "distribution")), ccl::CLOSURE_BSDF_MICROFACET_BECKMANN_GLASS_ID);
    glass.set(socket(glass, "IOR"), 1.57f);
    EXPECT_FLOAT_EQ(glass.get_float(socket(glass, "IOR")), 1.57f);

    // A socket of another node type is a programming error.
    EXPECT_THROW(glass.set(socket(camera, "fov"), 1.0f), std::invalid_argument);
}

TEST(Node, ArraySocketsTakeTheArrayOverAndReserveKeepsVertices) {
    ccl::Mesh mesh;
    ccl::array<ccl::float3> verts;
    for (int i = 0; i < 4; ++i)
        verts.push_back_slow({float(i), 0, 0});
    mesh.set(socket(mesh, "verts"), verts);
    // The mesh takes the contents and leaves the caller's array empty, so code that needs the
    // vertices afterwards must read them from the mesh.
    EXPECT_TRUE(verts.empty());
    // Reserving makes room without changing the counts: there are still 4 vertices, and the last
    // keeps its x of 3.
    mesh.reserve_mesh(100, 100);
    ASSERT_EQ(mesh.get_verts().size(), 4u);
    EXPECT_FLOAT_EQ(mesh.get_verts()[3].x, 3.0f);
    mesh.add_triangle(0, 1, 2, 0, false);
    mesh.add_triangle(0, 2, 3, 0, false);
    EXPECT_EQ(mesh.num_triangles(), 2u);
    ccl::Attribute* uv = mesh.attributes.add(ccl::ATTR_STD_UV, ustring("UVMap"));
    // The size follows the 2 triangles added, 2 * 3 = 6, not the 100 reserved.
    EXPECT_EQ(uv->element_count(), 6u); // three corners per triangle present
    EXPECT_NE(uv->data_float2(), nullptr);
}

TEST(Scene, ResetKeepsTheCameraAndMakesFreshDefaultShaders) {
    ccl::Scene scene{ccl::SceneParams()};
    ccl::Camera* camera = scene.camera;
    auto* mesh = scene.create_node<ccl::Mesh>();
    auto* object = scene.create_node<ccl::Object>();
    object->set(socket(*object, "geometry"), static_cast<ccl::Node*>(mesh));
    scene.create_node<ccl::Shader>();
    EXPECT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.geometry.size(), 1u);

    const auto version = scene.contents_version();
    // Objects go before geometry because an object refers to its mesh. Each deletion must shorten
    // its list, or the loop would not end.
    while (!scene.objects.empty())
        scene.delete_node(scene.objects.back());
    while (!scene.geometry.empty())
        scene.delete_node(scene.geometry.back());
    scene.reset();
    // The version was read before the deletions, so this covers them and the reset together.
    // Whoever remembers a version can tell that the contents have changed since.
    EXPECT_GT(scene.contents_version(), version);
    EXPECT_EQ(scene.camera, camera);
    ASSERT_NE(scene.default_background, nullptr);
    ASSERT_NE(scene.default_background->graph, nullptr);
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_TRUE(scene.geometry.empty());
}

TEST(ShaderGraph, LinksByUiNamesAndIgnoresMissingSockets) {
    ccl::ShaderGraph graph;
    auto* emission = graph.create_node<ccl::EmissionNode>();
    auto* image = graph.create_node<ccl::ImageTextureNode>();
    graph.connect(image->output("Color"), emission->input("Color"));
    graph.connect(emission->output("Emission"), graph.output()->input("Surface"));
    EXPECT_EQ(graph.output()->input("Surface")->link->parent, emission);
    EXPECT_EQ(emission->input("Color")->link->parent, image);
    // The input already has a link at this point. A connect with a socket name that doesn't exist
    // must leave that link as it was, not clear it.
    graph.connect(emission->output("No such output"), graph.output()->input("Surface"));
    EXPECT_EQ(graph.output()->input("Surface")->link->parent, emission);
}

TEST(Device, TheOnlyDeviceIsTheCpu) {
    const auto all = ccl::Device::available_devices(ccl::DEVICE_MASK_ALL);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().type, ccl::DEVICE_CPU);
    EXPECT_EQ(ccl::DeviceInfo().type, ccl::DEVICE_CPU);
}
