// Rectangle intersection by clamping the edges of one rectangle into the other.
#include "Utils/IRect.h"

#include <algorithm>
#include <cstdint>

#include "Utils/Checks.h"

IRect IRect::Intersection(const IRect& second) const {
    // Edges in 64 bits: x + width of a large rectangle must not overflow.
    Assert(width >= 0);
    Assert(height >= 0);
    int64_t firstMinX = x;
    int64_t firstMaxX = int64_t(x) + width;
    int64_t firstMinY = y;
    int64_t firstMaxY = int64_t(y) + height;
    Assert(firstMinX <= firstMaxX);
    Assert(firstMinY <= firstMaxY);

    Assert(second.width >= 0);
    Assert(second.height >= 0);
    const int64_t secondMinX = second.x;
    const int64_t secondMaxX = int64_t(second.x) + second.width;
    const int64_t secondMinY = second.y;
    const int64_t secondMaxY = int64_t(second.y) + second.height;
    Assert(secondMinX <= secondMaxX);
    Assert(secondMinY <= secondMaxY);

    firstMinX = std::max(std::min(firstMinX, secondMaxX), secondMinX);
    firstMaxX = std::max(std::min(firstMaxX, secondMaxX), secondMinX);
    Assert(secondMinX <= firstMinX);
    Assert(firstMinX <= firstMaxX);
    Assert(firstMaxX <= secondMaxX);

    firstMinY = std::max(std::min(firstMinY, secondMaxY), secondMinY);
    firstMaxY = std::max(std::min(firstMaxY, secondMaxY), secondMinY);
    Assert(secondMinY <= firstMinY);
    Assert(firstMinY <= firstMaxY);
    Assert(firstMaxY <= secondMaxY);

    // A negative size can only come from a rectangle that already failed a check
    // above; the result keeps the rule that sizes are never negative.
    IRect answer(static_cast<int>(firstMinX), static_cast<int>(firstMinY),
                 static_cast<int>(std::max<int64_t>(firstMaxX - firstMinX, 0)),
                 static_cast<int>(std::max<int64_t>(firstMaxY - firstMinY, 0)));
    Assert(answer.width >= 0);
    Assert(answer.height >= 0);
    return answer;
}
