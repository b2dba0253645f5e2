// Places rectangles into a fixed area, such as glyph images into a texture atlas.
//
// The area is a binary tree of nodes: each node is free, filled by exactly one
// rectangle, or split into two children. Insertion walks the tree depth first and
// takes the first leaf that fits; nothing is ever moved or removed. A fixed spacing
// is kept between neighbouring rectangles (not along the area's right and bottom
// edges). Depends on the reference counting and IRect.
#pragma once

#include <memory>

#include "RefCounter.h"
#include "Utils/IRect.h"

class CAtlasPacker : public RefCounter {
public:
    CAtlasPacker(int width, int height, int spacing);
    ~CAtlasPacker() override;

    CAtlasPacker(const CAtlasPacker&) = delete;
    CAtlasPacker& operator=(const CAtlasPacker&) = delete;

    // Where a rectangle of that size was placed; width and height 0 when there was
    // no room (x and y then mean nothing).
    IRect Insert(int width, int height);

private:
    struct Node {
        Node(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
        int x;
        int y;
        int width;
        int height;
        // A split node stays free; what counts for it is that it has children.
        bool free = true;
        // Either both or neither.
        std::unique_ptr<Node> first;
        std::unique_ptr<Node> second;
    };

    Node* InsertNode(Node* node, int w, int h);

    std::unique_ptr<Node> _root;
    int _spacing;
};
