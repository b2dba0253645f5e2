// The binary-tree rectangle packer.
#include "Render/AtlasPacker.h"

CAtlasPacker::CAtlasPacker(int width, int height, int spacing)
    : _root(new Node(0, 0, width, height)), _spacing(spacing) {}

CAtlasPacker::~CAtlasPacker() = default;

IRect CAtlasPacker::Insert(int width, int height) {
    Node* node = InsertNode(_root.get(), width, height);
    if (node == nullptr) {
        return IRect(0, 0, 0, 0);
    }
    return IRect(node->x, node->y, width, height);
}

CAtlasPacker::Node* CAtlasPacker::InsertNode(Node* node, int w, int h) {
    // The walk follows first children iteratively and recurses only into second
    // children after a first child failed, keeping the depth of the call chain low.
    while (true) {
        if (!node->free) {
            return nullptr;
        }
        if (node->first) {
            if (Node* placed = InsertNode(node->first.get(), w, h)) {
                return placed;
            }
            node = node->second.get();
            continue;
        }
        if (node->width - w < 0 || node->height - h < 0) {
            return nullptr;
        }
        if (w == node->width && h == node->height) {
            node->free = false;
            return node;
        }
        // Split so that the first child has one side of exactly the wanted size; the
        // spacing comes off the second child.
        if (node->height - h < node->width - w) {
            node->first.reset(new Node(node->x, node->y, w, node->height));
            node->second.reset(new Node(node->x + w + _spacing, node->y, node->width - w - _spacing,
                                        node->height));
        } else {
            node->first.reset(new Node(node->x, node->y, node->width, h));
            node->second.reset(new Node(node->x, node->y + h + _spacing, node->width,
                                        node->height - h - _spacing));
        }
        node = node->first.get();
    }
}
