// Integer 2D point: widget positions, mouse coordinates, sizes in pixels.
#pragma once

struct IPoint {
    int x;
    int y;

    IPoint() : x(0), y(0) {}
    IPoint(int x, int y) : x(x), y(y) {}

    // Adds in place and returns this point, so calls can be chained.
    IPoint& Add(const IPoint& p) {
        x += p.x;
        y += p.y;
        return *this;
    }

    IPoint operator+(const IPoint& p) const { return IPoint(x + p.x, y + p.y); }
    IPoint operator-(const IPoint& p) const { return IPoint(x - p.x, y - p.y); }
    IPoint operator*(int k) const { return IPoint(x * k, y * k); }
    bool operator==(const IPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const IPoint& p) const { return !(*this == p); }
};
