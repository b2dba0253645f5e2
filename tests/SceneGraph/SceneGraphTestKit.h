// The scene-graph tests' kit: a matrix comparison, and recording stand-ins: a mesh
// that records its draws (with the model-view matrix then current) and the
// matrices its box is asked for, a channel that records what it is applied to, and
// an animation that runs a test's action in its update. Copies record into the
// record of what they copy. And for the model readers' tests: the two cases of
// skinned meshes, with and without a skinning program, and a check of reports.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/ResourceManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/ShaderProgramGLES2.h"
#include "SceneGraph/Animation.h"
#include "SceneGraph/Mesh.h"
#include "SceneGraph/SceneNode.h"
#include "Support/ReportRecorder.h"

namespace scenegraphtest {

inline void ExpectMatrixNear(const math::Matrix4& actual, const math::Matrix4& expected,
                             float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "at " << r << "," << c;
        }
    }
}

struct MeshRecord {
    std::vector<std::string> draws;
    std::vector<math::Matrix4> drawModelViews;
    std::vector<math::Matrix4> boundsMatrices;
};

class RecordingMesh : public SceneGraph::Mesh {
public:
    RecordingMesh(
        std::string label, std::shared_ptr<MeshRecord> record,
        const SceneGraph::AxisAlignedBoundingBox& box = SceneGraph::AxisAlignedBoundingBox())
        : _label(std::move(label)), _record(std::move(record)), _box(box) {}

    SceneGraph::Mesh::HardPtr Clone() override {
        return SceneGraph::Mesh::HardPtr(new RecordingMesh(_label, _record, _box));
    }
    void Draw() override {
        _record->draws.push_back(_label);
        _record->drawModelViews.push_back(Render::device->GetMatrix(MatrixMode::ModelView));
    }
    void GetBounds(SceneGraph::AxisAlignedBoundingBox& box,
                   const math::Matrix4& matrix) const override {
        _record->boundsMatrices.push_back(matrix);
        box = _box;
    }

private:
    std::string _label;
    std::shared_ptr<MeshRecord> _record;
    SceneGraph::AxisAlignedBoundingBox _box;
};

struct ChannelApplication {
    std::string channel;
    SceneGraph::SceneNode* node;
    float timeStep;
};

class RecordingChannel : public SceneGraph::AnimationChannel {
public:
    RecordingChannel(const std::string& name,
                     std::shared_ptr<std::vector<ChannelApplication>> record)
        : SceneGraph::AnimationChannel(name), _record(std::move(record)) {}

    SceneGraph::AnimationChannel::HardPtr Clone() override {
        return SceneGraph::AnimationChannel::HardPtr(new RecordingChannel(_name, _record));
    }
    void Apply(SceneGraph::SceneNode* node, float timeStep) override {
        _record->push_back({_name, node, timeStep});
    }

private:
    std::shared_ptr<std::vector<ChannelApplication>> _record;
};

// An animation whose update runs the given action (its base update is not run).
class ActionAnimation : public SceneGraph::Animation {
public:
    ActionAnimation(const std::string& name, std::function<void(float)> action)
        : SceneGraph::Animation(name), _action(std::move(action)) {}
    void Update(float timeStep) override { _action(timeStep); }

private:
    std::function<void(float)> _action;
};

// A reader makes a mesh with bones skinned on the GPU when "SkinningDefault" is
// registered, in software otherwise.
struct SkinningCase {
    const char* label;
    bool skinningProgram;
};
constexpr SkinningCase kSkinningCases[] = {{"no skinning program: software", false},
                                           {"\"SkinningDefault\" registered: GPU", true}};

// Empties the resource manager, then registers "SkinningDefault" when the case has it.
inline void ArrangeSkinningCase(const SkinningCase& c) {
    ResourceManager::Instance().RemoveAll();
    if (c.skinningProgram) {
        ResourceManager::Instance().Add<Render::ShaderProgram>(
            new Render::ShaderProgramGLES2("SkinningDefault"));
    }
}

// The recorder holds one report per expected part, in order, each message holding
// its part, each raised in a source file whose path holds sourcePart.
inline void ExpectReportsContaining(const testsupport::ReportRecorder& reports,
                                    const std::vector<std::string>& parts,
                                    const std::string& sourcePart) {
    const std::vector<Checks::Report> got = reports.Reports();
    EXPECT_EQ(got.size(), parts.size());
    for (size_t i = 0; i < got.size() && i < parts.size(); ++i) {
        EXPECT_NE(got[i].message.find(parts[i]), std::string::npos) << got[i].message;
        EXPECT_NE(got[i].file.find(sourcePart), std::string::npos) << got[i].file;
    }
}

}  // namespace scenegraphtest
