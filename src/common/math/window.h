#pragma once

// Rectangle of pixels: columns x .. x + width - 1, rows y .. y + height - 1.
template <typename T>
class Window {
public:
    Window() = default;
    Window(T x, T y, T width, T height)
        : m_x(x)
        , m_y(y)
        , m_width(width)
        , m_height(height) {}
    Window(const Window&) = default;
    Window& operator=(const Window&) = default;
    virtual ~Window() = default;

    T getX() const { return m_x; }
    T getY() const { return m_y; }
    T getWidth() const { return m_width; }
    T getHeight() const { return m_height; }

    bool operator==(const Window& other) const {
        return m_x == other.m_x && m_y == other.m_y && m_width == other.m_width && m_height == other.m_height;
    }

private:
    T m_x{};
    T m_y{};
    T m_width{};
    T m_height{};
};
