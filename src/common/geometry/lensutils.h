#pragma once

#include <cstdint>
#include <utility>

// Geometry of the whole lens sheet.
namespace LensUtils {

// Start of the sheet and its lens count, always odd so that one lens sits on
// the centre. The count is held to the range of its type.
std::pair<double, std::uint16_t> sheetStartAndLensCount(double width, double pitch);

// 0.8 times the angle of view narrowed by the fraction (2k + 1) / n of the
// views; 0 when nothing is left.
double nonFlippingAngle(double angleOfView, std::uint16_t n, std::uint16_t k);

} // namespace LensUtils
