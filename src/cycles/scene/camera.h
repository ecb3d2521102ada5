#pragma once

#include "cycles/graph/node.h"
#include "cycles/util/boundbox.h"

namespace ccl {

class Scene;

enum CameraType { CAMERA_PERSPECTIVE = 0, CAMERA_ORTHOGRAPHIC = 1, CAMERA_PANORAMA = 2 };

// The scene's camera. "matrix" maps camera space (+x right, +y up, +z forward) to the
// world; "fov" is the full angle across the shorter side of the view plane.
class Camera : public Node {
public:
    static const NodeType* get_node_type();

    Camera();

    float get_fov() const { return value<float>("fov"); }
    void set_fov(float fov) { set(*type->find_input(ustring("fov")), fov); }
    Transform get_matrix() const { return value<Transform>("matrix"); }
    void set_matrix(const Transform& matrix) { set(*type->find_input(ustring("matrix")), matrix); }
    int get_camera_type() const { return value<int>("camera_type"); }
    int get_full_width() const { return value<int>("full_width"); }
    int get_full_height() const { return value<int>("full_height"); }
    float get_nearclip() const { return value<float>("nearclip"); }
    float get_farclip() const { return value<float>("farclip"); }

    // Recomputes what derives from the sockets; the session reads the sockets at every reset.
    void update(Scene* scene);

    // Written directly by the host; read by the session at every reset.
    BoundBox2D viewplane;
    bool need_flags_update = true;
};

} // namespace ccl
