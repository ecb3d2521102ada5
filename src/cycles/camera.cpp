/*
 * Describes the camera's inputs, with their names, types and defaults, in a node type that all
 * cameras share. The constructor passes that type to Node.
 */
#include "cycles/scene/camera.h"

#include <numbers>

namespace ccl {

const NodeType* Camera::get_node_type() {
    // Built on the first call and then reused; the language makes this initialisation run once
    // even with several threads.
    static const NodeType* nodeType = [] {
        // Static because its address is handed to add_input below and must stay valid after the
        // lambda returns.
        static NodeEnum cameraTypes;
        cameraTypes.insert("perspective", CAMERA_PERSPECTIVE);
        cameraTypes.insert("orthograph", CAMERA_ORTHOGRAPHIC);
        cameraTypes.insert("panorama", CAMERA_PANORAMA);
        auto* t = new NodeType("camera");
        // In radians: pi / 4 is 45 degrees.
        t->add_input("fov", "Field of View", SocketType::FLOAT, std::numbers::pi_v<float> / 4.0f);
        t->add_input("matrix", "Matrix", SocketType::TRANSFORM, transform_identity());
        t->add_input("camera_type", "Type", SocketType::ENUM, int(CAMERA_PERSPECTIVE), SocketType::NONE,
                     &cameraTypes);
        t->add_input("full_width", "Full Width", SocketType::INT, 1024);
        t->add_input("full_height", "Full Height", SocketType::INT, 512);
        t->add_input("nearclip", "Near Clip", SocketType::FLOAT, 1e-5f);
        t->add_input("farclip", "Far Clip", SocketType::FLOAT, 1e8f);
        return t;
    }();
    return nodeType;
}

Camera::Camera()
    : Node(get_node_type(), ustring("camera")) {}

// Only clears the flag; the scene is not used.
void Camera::update(Scene*) { need_flags_update = false; }

} // namespace ccl
