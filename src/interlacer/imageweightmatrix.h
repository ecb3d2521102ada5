#pragma once

#include <vector>

// One weight per column of the interlaced window: how much of the column a
// view occupies. Written between views only, read by every strip worker.
class ImageWeightMatrix {
public:
    explicit ImageWeightMatrix(unsigned count);
    virtual ~ImageWeightMatrix() = default;

    double getWeight(unsigned index) const { return m_weights[index]; }
    void setWeight(unsigned index, double weight) { m_weights[index] = weight; }
    void reset();
    unsigned size() const { return static_cast<unsigned>(m_weights.size()); }

private:
    std::vector<double> m_weights;
};
