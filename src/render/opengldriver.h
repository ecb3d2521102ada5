#pragma once

#include "render/frameslots.h"

#include "cycles/session/display_driver.h"

#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <qopengl.h>

class OpenGLDisplay;

// Display driver of the OpenGL display: the path tracer fills the write slot, update_end
// exchanges the slots under the mutex and asks for a queued repaint, and draw, inside the
// display's paintGL, uploads a new frame into a half-float texture and draws it as a
// full-viewport quad with the sRGB conversion in the fragment shader.
class OpenGLDriver final : public ccl::DisplayDriver {
public:
    using Slot = FrameSlots::Slot;

    explicit OpenGLDriver(OpenGLDisplay* display);
    ~OpenGLDriver() override;

    void next_tile_begin() override {}
    bool update_begin(const Params& params, int texture_width, int texture_height) override;
    void update_end() override;
    ccl::half4* map_texture_buffer() override;
    void unmap_texture_buffer() override {}
    void zero() override;
    // Needs the display's context current.
    void draw(const Params& params) override;

private:
    void requestRepaint();
    void ensureTexture();
    void initGLIfNeeded();

    OpenGLDisplay* m_display;
    FrameSlots m_slots;
    GLuint m_texture = 0;
    bool m_glReady = false;
    QOpenGLShaderProgram m_program;
    QOpenGLVertexArrayObject m_vertexArray;
    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
};
