#pragma once

// How the left and right views of an anaglyph preview are combined.
enum AnaglyphImagePreviewMode { GRAYSCALE = 0, COLORED = 1, BALANCED = 2, OVERLAPPED = 3 };
