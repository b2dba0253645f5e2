// Raster sprites and clip containers on the real device, through a stage widget:
// the texels of a library texture the test generates, at their place with y down,
// nine-slice borders at their unscaled size, and a clip edge cutting a child.
#include <gtest/gtest.h>

#include "Core/ResourceManager.h"
#include "Flash/SwlWriter.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "Flash/core/FlashClipContainer.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashStage.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "Support/WidgetKit.h"

namespace {

using namespace swltest;

// 16 x 16 texels: the top half red (columns 0-3), green (4-11), blue (12-15); the
// bottom half white.
std::vector<uint8_t> BandedTexels() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (y >= 8) {
                pixels.insert(pixels.end(), {255, 255, 255, 255});
            } else if (x < 4) {
                pixels.insert(pixels.end(), {255, 0, 0, 255});
            } else if (x < 12) {
                pixels.insert(pixels.end(), {0, 255, 0, 255});
            } else {
                pixels.insert(pixels.end(), {0, 0, 255, 255});
            }
        }
    }
    return pixels;
}

SwlSymbolSpec RasterSymbol(const std::string& name, const RasterRecordSpec& raster) {
    SwlSymbolSpec symbol;
    symbol.name = name;
    symbol.tag = "RAST";
    symbol.record = RasterSymbolRecord(raster, 3);
    return symbol;
}

class RasterPixelTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        RasterRecordSpec slice;
        slice.rect[2] = 16.0f;
        slice.rect[3] = 16.0f;
        slice.gridEnabled = 1;
        slice.grid[0] = 0.25f;
        slice.grid[2] = 0.75f;
        RasterRecordSpec plain;
        plain.rect[2] = 40.0f;
        plain.rect[3] = 20.0f;
        SwlFileSpec spec;
        spec.textures = {"banded.png"};
        spec.symbols = {RasterSymbol("slice", slice), RasterSymbol("plain", plain)};
        WriteFileBytes(Dir() / "pixels.swl", WriteSwl(spec));
        WriteFileBytes(Dir() / "banded.png", RgbaPng(16, 16, BandedTexels()));
        Flash::FlashResourceManager::Instance().addSource("pixels", "pixels");
        _widget =
            Make<FlashStageWidget>("<FlashWidget name='w' designWidth='128' designHeight='128'/>");
    }
    void TearDown() override {
        _widget.reset();
        FlashMarkSweep::shutdown();
        Flash::FlashResourceManager::Instance().cleanup();
        WidgetKit::TearDown();
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
    }

    IFlashDisplayObject* Create(const std::string& path) {
        IFlashDisplayObject* object = Flash::FlashResourceManager::Instance().createObject(path);
        EXPECT_NE(object, nullptr) << path;
        return object;
    }

    // The pixel of stage point (x, y), rows counted from the bottom of the screen.
    static ::testing::AssertionResult StageHas(int x, int y, const Color& color) {
        return HasColor(x, kScreenHeight - 1 - y, color, 8);
    }

    boost::intrusive_ptr<FlashStageWidget> _widget;
};

TEST_F(RasterPixelTest, ASpriteShowsItsTexelsYDownAndNineSliceBordersUnscaledAtScaleTwo) {
    IFlashDisplayObject* sprite = Create("pixels.slice");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(10.0f, 20.0f);
    sprite->setScale(2.0f, 2.0f);
    _widget->GetStage()->addChild(sprite);
    DrawWidgets({_widget.get()});
    const Color white(255, 255, 255, 255);
    // 32 x 32 on the stage from (10, 20); the texture's top half at the top.
    EXPECT_TRUE(StageHas(11, 22, kRed));
    EXPECT_TRUE(StageHas(26, 22, kGreen));
    EXPECT_TRUE(StageHas(41, 22, kBlue));
    EXPECT_TRUE(StageHas(26, 48, white));
    // The left border is 4 pixels wide, as at scale 1 (scaled it would be 8): 6
    // pixels in is already the stretched green middle.
    EXPECT_TRUE(StageHas(16, 22, kGreen));
    EXPECT_TRUE(StageHas(36, 22, kGreen));
    // Nothing outside the sprite.
    EXPECT_TRUE(StageHas(8, 22, kBlack));
    EXPECT_TRUE(StageHas(26, 18, kBlack));
    EXPECT_TRUE(StageHas(44, 22, kBlack));
}

// A suite of its own: the renderer's sprite batch keeps the buffers of the first
// context it drew in, and each suite runs in a process of its own.
class ClipPixelTest : public RasterPixelTest {};

TEST_F(ClipPixelTest, AClipContainerCutsItsChildAtItsClippedEdge) {
    IFlashDisplayObject* child = Create("pixels.plain");
    ASSERT_NE(child, nullptr);
    boost::intrusive_ptr<IGCRef> container(CreateFlashClipContainer(20.0f, 0.0f, 10.0f, 10.0f),
                                           false);
    auto* clip = static_cast<CFlashUnknown<FlashClipContainer>*>(
        static_cast<IFlashDisplayObject*>(container.get()));
    clip->setClipping(FlashClipContainer::kLeft);
    clip->addChild(child);
    clip->setPosition(10.0f, 10.0f);
    _widget->GetStage()->addChild(clip);
    DrawWidgets({_widget.get()});
    // The child covers stage x 10-50; the left edge cuts at 10 + 20.
    EXPECT_TRUE(StageHas(25, 12, kBlack));
    EXPECT_TRUE(StageHas(35, 12, kGreen));
    EXPECT_TRUE(StageHas(48, 12, kBlue));  // beyond the rectangle's right: not clipped
}

}  // namespace
