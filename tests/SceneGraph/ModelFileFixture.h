// The fixture of the model readers' tests: a drawing device, a temporary folder
// as the file system's write directory for the model files, an empty resource
// manager and log record; and copying a model and finding its mesh nodes.
#pragma once

#include "Core/ResourceManager.h"
#include "IO/VirtualFileSystem.h"
#include "SceneGraph/MeshNode.h"
#include "SceneGraph/ModelNode.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"
#include "Support/TempDir.h"

namespace scenegraphtest {

class ModelFileFixture : public testsupport::DrawFixture {
protected:
    void SetUp() override {
        testsupport::DrawFixture::SetUp();
        IO::VirtualFileSystem::Instance().SetWriteDirectory(dir_.Path());
        ResourceManager::Instance().RemoveAll();
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override {
        ResourceManager::Instance().RemoveAll();
        IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
        testsupport::DrawFixture::TearDown();
    }

    static SceneGraph::ModelNode::HardPtr CopyOf(const SceneGraph::ModelNode::HardPtr& model) {
        return SceneGraph::ModelNode::HardPtr(
            static_cast<SceneGraph::ModelNode*>(model->Clone().get()));
    }

    static const SceneGraph::MeshNode* AsMeshNode(const SceneGraph::SceneNode::HardPtr& node) {
        return dynamic_cast<const SceneGraph::MeshNode*>(node.get());
    }

    testsupport::TempDir dir_;
};

}  // namespace scenegraphtest
