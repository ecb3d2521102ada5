/*
 * Keeps the weights at 0 until they are set, and again after a reset.
 */
#include "interlacer/imageweightmatrix.h"

#include <algorithm>

ImageWeightMatrix::ImageWeightMatrix(unsigned count)
    : m_weights(count, 0.0) {}

void ImageWeightMatrix::reset() { std::fill(m_weights.begin(), m_weights.end(), 0.0); }
