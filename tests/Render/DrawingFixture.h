// The drawing fixture for immediate drawing, sprite batches, builders and sprites:
// untextured drawing in opaque white with normal blending to begin with, and the
// sprite batch's shared buffers released with the context they were made in.
#pragma once

#include "DrawFixture.h"
#include "Render/SpriteBatch.h"

namespace drawtest {

class DrawingTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Device().SetBlendMode(BlendMode::Normal);
        Device().EnableTexturing(false);
    }
    void TearDown() override {
        Render::SpriteBatch::ReleaseSharedResources();
        DrawFixture::TearDown();
    }
};

}  // namespace drawtest
