#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// Reduces a picture fed row by row, top first, to a smaller size by averaging
// the source pixels of each target pixel's box; only one row of sums is held
// besides the result. Rows are 32-bit words laid out as 0xAARRGGBB, or as
// 0xAABBGGRR when red and blue are swapped.
class RowScaler {
public:
    enum class Order { Argb, Abgr };

    // The target is held to 1 .. source on each side; the result has the
    // given 32-bit format, the one the rows are in.
    RowScaler(QSize source, QSize target, QImage::Format format, Order order = Order::Argb);

    // Adds the next source row; rows past the source's height are ignored.
    void addRow(const std::uint32_t* row);
    // Adds the next source row given as 16-bit interleaved RGB; the result is
    // opaque, each channel its box's mean brought to 8 bits, rounded. Rows of
    // one picture come all one way or all the other.
    void addRgb16Row(const std::uint16_t* rgb);
    // The reduced picture; rows never added stay black. Null when it could
    // not be allocated.
    QImage result() const { return m_result; }

private:
    void copyRow(const std::uint32_t* row);
    void flush();
    void flushRgb16(QRgb* line, int rows);
    QRgb word(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) const;
    static std::vector<int> boundaries(int source, int target);

    QSize m_source;
    QImage m_result;
    Order m_order;
    std::vector<int> m_columnWidth;    // source columns of every target column
    std::vector<int> m_rowEnd;         // first source row after each target row
    std::vector<std::uint64_t> m_sums; // four channel sums per target column
    int m_row = 0;
    int m_targetRow = 0;
    bool m_sixteenBits = false;
    int m_scaleRows = 0;
    std::vector<double> m_byteScale; // per target column, for 16-bit rows
};
