#pragma once

#include <cstdint>
#include <vector>

// Stretches (or shrinks) an image to another height one row at a time, with
// the arithmetic of the image library's scale when the width is kept: each
// target row is a weighted sum of a few consecutive source rows, summed in
// the library's order in double precision and rounded to a 16-bit quantum.
// So a print can be stretched row by row as it is written, without a second
// page in memory, and come out exactly as the library's scale makes it.
// Immutable once built; apply may run on several threads at once.
class RowStretch {
public:
    RowStretch(unsigned int sourceRows, unsigned int targetRows);

    unsigned int sourceRows() const { return m_sourceRows; }
    unsigned int targetRows() const { return m_targetRows; }
    // The source rows that target row y reads, first .. last.
    unsigned int firstSourceRow(unsigned int y) const;
    unsigned int lastSourceRow(unsigned int y) const;
    // True when target row y is source row firstSourceRow(y) unchanged.
    bool isCopy(unsigned int y) const;

    // Target row y as interleaved RGB quanta, width pixels, from the source
    // rows; source points at row firstRow, rows stride quanta apart.
    void apply(unsigned int y, const std::uint16_t* source, unsigned int firstRow, std::size_t stride,
               unsigned int width, std::uint16_t* target) const;

private:
    struct Term {
        unsigned int row;
        double weight;
    };

    unsigned int m_sourceRows;
    unsigned int m_targetRows;
    // Terms of target row y: m_terms[m_begin[y]] .. m_terms[m_begin[y + 1] - 1].
    std::vector<std::size_t> m_begin;
    std::vector<Term> m_terms;
};
