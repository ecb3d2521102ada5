#pragma once

#include "common/math/interval.h"
#include "common/math/window.h"

#include <algorithm>

namespace WindowUtils {

// Overlap of two ranges; length 0 (at the larger start) when they are apart or
// only touch. Written so that unsigned T never wraps below zero.
template <typename T>
Interval<T> intersect(const Interval<T>& a, const Interval<T>& b) {
    const T start = std::max(a.getStart(), b.getStart());
    if (a.getLength() < start - a.getStart() || b.getLength() < start - b.getStart())
        return Interval<T>(start, T{0});
    const T end = std::min(a.getStart() + a.getLength(), b.getStart() + b.getLength());
    return Interval<T>(start, end - start);
}

template <typename T>
Window<T> intersect(const Window<T>& a, const Window<T>& b) {
    const Interval<T> columns =
        intersect(Interval<T>(a.getX(), a.getWidth()), Interval<T>(b.getX(), b.getWidth()));
    const Interval<T> rows =
        intersect(Interval<T>(a.getY(), a.getHeight()), Interval<T>(b.getY(), b.getHeight()));
    return Window<T>(columns.getStart(), rows.getStart(), columns.getLength(), rows.getLength());
}

} // namespace WindowUtils
