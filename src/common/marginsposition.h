#pragma once

// Whether the margins are taken out of the requested page or added around it.
enum class MarginsPosition { INSIDE = 0, OUTSIDE = 1 };
