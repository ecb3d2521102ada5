#pragma once

#include <glm/vec3.hpp>

// Positions and directions of the lens cross-section, in inches.
using Point = glm::dvec3;
using Direction = glm::dvec3;
