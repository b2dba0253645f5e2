// What a run of sprite-batch quads must share: up to four bound textures, an
// optional shader and the blend mode. Materials are compared by what the GPU
// would see: stages that hold the same GL textures are equal even when they are
// different objects (frames cut from one atlas share its handle).
// Depends on Bindable, ShaderProgram and the device's blend modes.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Render/Bindable.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/ShaderProgram.h"
#include "Utils/Checks.h"

namespace Render {

struct Material {
    static constexpr int kMaxStages = 4;

    // The stages in use come first; the first empty stage ends the list.
    boost::intrusive_ptr<Bindable> stages[kMaxStages];
    boost::intrusive_ptr<ShaderProgram> shader;
    BlendMode blend = BlendMode::Normal;

    // A stage index of 4 or more is reported and yields no stage.
    Bindable* GetStage(int i) const {
        Assert(i < kMaxStages);
        return i < kMaxStages ? stages[i].get() : nullptr;
    }

    int StagesInUse() const {
        int n = 0;
        while (n < kMaxStages && stages[n]) {
            ++n;
        }
        return n;
    }

    bool operator==(const Material& o) const;
    bool operator!=(const Material& o) const { return !(*this == o); }

    // Binds the stages to consecutive channels (a combined texture takes two), begins
    // the shader when there is one and sets the blend mode. A stage that finds no
    // channel left is reported and not bound.
    void Apply() const {
        int stage = 0;
        for (int i = 0; i < kMaxStages && stages[i]; ++i) {
            Bindable* b = stages[i].get();
            if (b->GetKind() == BindableKind::CombinedTexture) {
                Assert(stage < kMaxStages - 1);
                if (stage < kMaxStages - 1) {
                    b->Bind(stage, 0);
                }
                stage += 2;
            } else {
                Assert(stage < kMaxStages);
                if (stage < kMaxStages) {
                    b->Bind(stage, 0);
                }
                stage += 1;
            }
        }
        if (shader) {
            shader->Begin();
        }
        device->SetBlendMode(blend);
    }

    // The ordering of the sort by texture: fewer stages first, then the first
    // differing GPU handle, smaller first.
    static bool TextureLess(const Material& a, const Material& b);
};

}  // namespace Render
