#pragma once

#include <QSize>

#include <cstddef>

// Where the rows of a picture stored in one of the eight EXIF orientations
// land in the upright picture. Orientations 5 to 8 swap width and height.
class UprightRaster final {
public:
    UprightRaster(QSize stored, int orientation);

    // The orientation that also turns the upright picture clockwise by quarter turns.
    static int turned(int orientation, int quarterTurns);

    QSize uprightSize() const;
    bool swapsSides() const { return m_orientation >= 5; }

    // Copies stored row y, pixels of N elements each, into the upright
    // picture at destination, stride elements apart from row to row.
    template <typename T, int N>
    void putRow(int y, const T* row, T* destination, std::ptrdiff_t stride) const {
        const Placement at = place(y, stride, N);
        T* out = destination + at.start;
        for (int x = 0; x < m_stored.width(); ++x, row += N, out += at.step) {
            for (int c = 0; c < N; ++c)
                out[c] = row[c];
        }
    }

private:
    // Offset of the stored row's first pixel and the step to its next one, in elements.
    struct Placement {
        std::ptrdiff_t start;
        std::ptrdiff_t step;
    };
    Placement place(int y, std::ptrdiff_t stride, int elements) const;

    QSize m_stored;
    int m_orientation;
};
