/*
 * Shows the path tracer's frames as a textured quad. update_begin, map_texture_buffer and
 * update_end size, fill and exchange the slots, and the exchange is followed by a queued repaint
 * of the display. In that repaint draw sets up its GL objects on first use, uploads the readable
 * slot if it is marked new and draws the quad. The slots' mutex is held during the upload, so an
 * exchange cannot swap the pixels away meanwhile.
 */
#include "render/opengldriver.h"

#include "render/opengldisplay.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <array>

#ifndef GL_RGBA16F
#define GL_RGBA16F 0x881A
#endif
#ifndef GL_HALF_FLOAT
#define GL_HALF_FLOAT 0x140B
#endif

namespace {
// Locations 0 and 1 must match the attribute numbers used in initGLIfNeeded.
constexpr const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec2 inPos;
layout(location = 1) in vec2 inUV;
out vec2 vUV;
void main() {
    vUV = inUV;
    gl_Position = vec4(inPos, 0.0, 1.0);
}
)";

// No upper clamp: values above 1 leave the range and the framebuffer clamps them.
constexpr const char* FragmentShader = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTex;
float linear_to_srgb(float c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * pow(c, 1.0 / 2.4) - 0.055;
}
void main() {
    vec3 c = max(texture(uTex, vUV).rgb, vec3(0.0));
    fragColor = vec4(linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), 1.0);
}
)";

// Position x, y in normalized device coordinates, then texture u, v; v = 0 is the bottom
// row of the texture, which is the bottom of the picture, so no flip is needed.
constexpr std::array<float, 16> QuadVertices{-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
} // namespace

OpenGLDriver::OpenGLDriver(OpenGLDisplay* display)
    : m_display(display) {}

OpenGLDriver::~OpenGLDriver() {
    m_display = nullptr;
    if (m_texture != 0) {
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glDeleteTextures(1, &m_texture);
    }
    m_vertexArray.destroy();
    m_vertexBuffer.destroy();
}

bool OpenGLDriver::update_begin(const Params& params, int, int) {
    m_slots.prepareWrite(params);
    return true;
}

ccl::half4* OpenGLDriver::map_texture_buffer() { return m_slots.mapWrite(); }

void OpenGLDriver::update_end() {
    m_slots.exchange();
    requestRepaint();
}

void OpenGLDriver::zero() {
    {
        std::scoped_lock lock(m_slots.mutex());
        Slot& readable = m_slots.readable();
        std::fill(readable.pixels.begin(), readable.pixels.end(), ccl::half4{});
        // Without the mark, draw would go on showing the texture uploaded earlier.
        m_slots.setDirty(true);
    }
    requestRepaint();
}

void OpenGLDriver::requestRepaint() {
    // Queued, because the frame arrives on the path tracer's thread and a widget may be updated
    // only on the GUI thread.
    if (m_display)
        QMetaObject::invokeMethod(m_display, "update", Qt::QueuedConnection);
}

void OpenGLDriver::ensureTexture() {
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // Creates only the name and its parameters; the storage comes with the first upload in draw.
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter expects mipmaps; without them the texture would be incomplete
    // and could not be sampled.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void OpenGLDriver::initGLIfNeeded() {
    if (m_glReady)
        return;
    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentShader);
    if (!m_program.link())
        qWarning() << "Shader link failed:" << m_program.log();

    m_vertexArray.create();
    // Bound before the attribute setup, which is recorded in it, so draw has to bind only this
    // object.
    m_vertexArray.bind();
    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(QuadVertices.data(), static_cast<int>(sizeof(QuadVertices)));

    m_program.bind();
    // A vertex takes 16 bytes, with u, v starting at byte 8. The second one starts at byte 16 with
    // position (1, -1) and has its u, v of (1, 0) at byte 24.
    constexpr int Stride = 4 * sizeof(float);
    m_program.enableAttributeArray(0);
    m_program.setAttributeBuffer(0, GL_FLOAT, 0, 2, Stride);
    m_program.enableAttributeArray(1);
    m_program.setAttributeBuffer(1, GL_FLOAT, 2 * sizeof(float), 2, Stride);
    m_program.release();
    // Must not come before the setAttributeBuffer calls, which take the currently bound buffer as
    // their source.
    m_vertexBuffer.release();
    m_vertexArray.release();
    m_glReady = true;
}

void OpenGLDriver::draw(const Params&) {
    if (!m_display)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLFunctions* gl = context->functions();
    if (m_texture == 0)
        ensureTexture();
    initGLIfNeeded();
    {
        std::scoped_lock lock(m_slots.mutex());
        const Slot& slot = m_slots.readable();
        if (slot.width <= 0 || slot.height <= 0 || slot.pixels.empty())
            return;
        // Repaints caused by a status alone find the flag clear and reuse the texture.
        if (m_slots.isDirty()) {
            // Rows are whole half4 pixels, so the default unpack alignment of 4 fits.
            gl->glBindTexture(GL_TEXTURE_2D, m_texture);
            // Allocates the storage anew, so a changed frame size needs no extra step. GL has
            // copied the pixels when the call returns, and the lock can then be given up.
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, slot.width, slot.height, 0, GL_RGBA, GL_HALF_FLOAT,
                             slot.pixels.data());
            gl->glBindTexture(GL_TEXTURE_2D, 0);
            m_slots.setDirty(false);
        }
    }
    m_program.bind();
    // The sampler takes a texture unit number, not a texture name; 0 matches GL_TEXTURE0 below.
    m_program.setUniformValue("uTex", 0);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    m_vertexArray.bind();
    // Four vertices in strip order make two triangles that share the diagonal and cover the
    // viewport.
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
    m_vertexArray.release();
}
