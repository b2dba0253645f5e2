// Drawing a layer through the real device: the background under the layer's
// transform and colour, and widget colours that multiply down the tree.
#include <gtest/gtest.h>

#include <cstring>

#include "Core/ResourceManager.h"
#include "LayerFixture.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Support/HeadlessGL.h"

namespace layertest {
namespace {

constexpr int kSize = 64;

using testsupport::ExpectRgb;

// The global device on a 64 x 64 pbuffer whose pixels are the logical screen.
class LayerDrawTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testsupport::BeginHeadlessScene(kSize, kSize));
    }
    void TearDown() override {
        if (paper_) {
            paper_->EndUse(ResourceLoadMode::Sync);
            paper_.reset();
        }
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
        testsupport::EndHeadlessScene();
        LayerTest::TearDown();
    }

    // A registered, loaded 8 x 8 white texture named "paper".
    void MakePaper() {
        Render::Image image(8, 8);
        image.pixelType = EnginePixelType::RGBA8888;
        image.components = 4;
        image.hasAlpha = true;
        image.data = Render::Image::Allocate(8 * 8 * 4);
        std::memset(image.data.get(), 255, 8 * 8 * 4);
        paper_.reset(new Render::Texture());
        paper_->textureID = "paper";
        paper_->SetImage(image);
        paper_->SetFilter(Render::TextureFilter::Nearest);
        paper_->BeginUse(ResourceLoadMode::Sync);
        ResourceManager::Instance().Add<Render::Texture>(paper_.get());
    }

    boost::intrusive_ptr<Render::Texture> paper_;
};

TEST_F(LayerDrawTest, BackgroundInLayerTransformAndColour) {
    MakePaper();
    Layer::HardPtr layer =
        MakeLayer("<Layer name='l' background='paper'><position x='10' y='20'/></Layer>");
    layer->color = Color(255, 0, 0, 255);
    layer->Draw(1.0f, 0.0f);
    ExpectRgb(12, 22, 255, 0, 0);
    ExpectRgb(17, 27, 255, 0, 0);
    ExpectRgb(9, 22, 0, 0, 0);
    ExpectRgb(18, 22, 0, 0, 0);
    EXPECT_EQ(Render::GetColorStackSize(), 0u);

    // Twice the size about the centre (32, 32): (10, 20) lands on (-12, 8).
    testsupport::GLDevice().Clear(Color(0, 0, 0, 0));
    layer->scale = 2.0f;
    layer->Draw(1.0f, 0.0f);
    ExpectRgb(0, 10, 255, 0, 0);
    ExpectRgb(3, 23, 255, 0, 0);
    ExpectRgb(5, 10, 0, 0, 0);

    testsupport::GLDevice().Clear(Color(0, 0, 0, 0));
    layer->SetFlags(Layer::DISABLE_DRAW);
    layer->Draw(1.0f, 0.0f);
    ExpectRgb(0, 10, 0, 0, 0);
}

TEST_F(LayerDrawTest, WidgetColoursMultiply) {
    // A widget that keeps the drawing colour it is drawn in.
    class ColourProbe : public GUI::Widget {
    public:
        ColourProbe(const std::string& name, const Color& c) : GUI::Widget(name) { setColor(c); }
        void Draw() override { seen = Render::GetColorStackTop(); }
        Color seen;
    };
    Layer::HardPtr layer = MakeLayer("<Layer name='l'/>");
    layer->color = Color(255, 255, 255, 128);
    ColourProbe* parent = new ColourProbe("parent", Color(255, 128, 255, 255));
    ColourProbe* child = new ColourProbe("child", Color(128, 255, 0, 255));
    parent->AddChild(child);
    layer->AddWidget(parent);
    layer->AddWidget(child);
    layer->Draw(1.0f, 0.0f);
    EXPECT_EQ(parent->seen, Color(255, 128, 255, 128));
    EXPECT_EQ(child->seen, Color(128, 128, 0, 128));
    EXPECT_EQ(Render::GetColorStackSize(), 0u);
}

}  // namespace
}  // namespace layertest
