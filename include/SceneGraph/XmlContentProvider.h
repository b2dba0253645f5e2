// SceneGraph::XmlContentProvider: reads a model from an XML file whose first
// "model" element holds the top-level "node"s, and optionally the "meshes" they
// refer to, the "materials" of the meshes and the "animations".
//
// Meshes are held in memory; a mesh with bones is skinned on the GPU when the
// device has a skinning program, in software otherwise. A missing file or a text that is not XML is reported
// and gives no model; a file without "model" gives none without a report. Within
// the model, an element that lacks a required attribute or element (a node without
// "name", a mesh without "vertices", a key without "time", ...) is reported and
// left out, as is a "ref" or "material" naming nothing, and the rest is read.
// Main thread only (it makes textures and asks the device about skinning).
// Depends on the scene nodes, meshes, material records, key-framed animations, the
// file layer and the XML reader.
#pragma once

#include "SceneGraph/ContentProvider.h"

namespace SceneGraph {

class XmlContentProvider : public ContentProvider {
public:
    typedef boost::intrusive_ptr<XmlContentProvider> HardPtr;

    ModelNode* Load(const std::string& path) override;
};

}  // namespace SceneGraph
