// Which edges of a clipping rectangle really clip. A clear flag lets drawing run
// on to the border of the screen on that side.
#pragma once

#include <cstdint>

struct ClipEdges {
    uint8_t left;
    uint8_t top;
    uint8_t right;
    uint8_t bottom;

    // By default every edge clips.
    ClipEdges() : left(1), top(1), right(1), bottom(1) {}
    ClipEdges(bool left, bool top, bool right, bool bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    bool Left() const { return left != 0; }
    bool Top() const { return top != 0; }
    bool Right() const { return right != 0; }
    bool Bottom() const { return bottom != 0; }

    bool operator==(const ClipEdges& e) const {
        return Left() == e.Left() && Top() == e.Top() && Right() == e.Right() &&
               Bottom() == e.Bottom();
    }
    bool operator!=(const ClipEdges& e) const { return !(*this == e); }

    ClipEdges operator|(const ClipEdges& e) const {
        return ClipEdges(Left() || e.Left(), Top() || e.Top(), Right() || e.Right(),
                         Bottom() || e.Bottom());
    }
};
