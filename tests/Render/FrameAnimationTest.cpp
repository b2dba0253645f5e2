// Frame animations: cells of one texture with their texture rectangles, numbered
// frame files, the range and the textures kept in use.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "Core/ResourceManager.h"
#include "ImageFixtures.h"
#include "Render/Animation.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::Animation;

namespace {

class AnimationTest : public fixtures::GLTest {
protected:
    Animation::HardPtr Make(const std::string& xml) {
        std::vector<char> text(xml.begin(), xml.end());
        text.push_back('\0');
        rapidxml::xml_document<> doc;
        doc.parse<0>(text.data());
        return Animation::HardPtr(new Animation(doc.first_node()));
    }

    // A registered blank texture of the given size.
    void Register(const std::string& id, int width, int height) {
        Render::Texture* texture = new Render::Texture(width, height, 0);
        texture->textureID = id;
        ResourceManager::Instance().Add<Render::Texture>(texture);
    }

    void WritePng(const std::string& name, int width, int height) {
        fixtures::PngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        picture.rows = fixtures::Pattern(width, height, 3);
        fixtures::WriteFile(P(name), fixtures::EncodePng(picture));
    }
};

void ExpectRect(const FRect& rect, float xStart, float xEnd, float yStart, float yEnd) {
    EXPECT_FLOAT_EQ(rect.xStart, xStart);
    EXPECT_FLOAT_EQ(rect.xEnd, xEnd);
    EXPECT_FLOAT_EQ(rect.yStart, yStart);
    EXPECT_FLOAT_EQ(rect.yEnd, yEnd);
}

}  // namespace

TEST_F(AnimationTest, CellsOfOneTextureGiveTheFrameRectangles) {
    Register("cells256", 256, 128);
    Animation::HardPtr anim = Make(
        "<animation id=\"a\" texture=\"cells256\" alphaBlend=\"1\" pixelType=\"4444-\">"
        "<frames width=\"64\" height=\"64\" count=\"8\" first=\"5\" last=\"7\"/>"
        "<playback fps=\"10\" loop=\"true\"/></animation>");
    EXPECT_EQ(anim->GetCurrentFrame(), 5);
    EXPECT_EQ(anim->GetFirstFrame(), 5);
    EXPECT_EQ(anim->GetLastFrame(), 7);
    ExpectRect(anim->GetUvRect(), 0.25f, 0.5f, 0.0f, 0.5f);
    ExpectRect(anim->GetNextUvRect(), 0.5f, 0.75f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(anim->GetFrameTime(), 0.1f);
    EXPECT_EQ(anim->GetFlags(), Render::AnimationFlags::Loop);
    EXPECT_EQ(anim->GetTexture()->pixelType, EnginePixelType::RGBA4444);
    EXPECT_FALSE(anim->GetTexture()->IsDithered());

    // Loading keeps the texture in use.
    const int uses = anim->GetTexture()->GetUseCount();
    anim->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(anim->GetTexture()->GetUseCount(), uses + 1);
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(anim->GetTexture()->GetUseCount(), uses);
}

TEST_F(AnimationTest, RangesOfOneTexture) {
    Register("cells64", 64, 64);
    struct Case {
        const char* frames;
        const char* playback;
        int first;
        int last;
        int current;
    };
    const Case cases[] = {
        {"<frames width=\"16\" height=\"16\" count=\"16\"/>", "", 0, 0, 0},
        {"<frames width=\"16\" height=\"16\" count=\"16\" first=\"-5\" last=\"99\"/>", "", 0, 15,
         0},
        {"<frames width=\"16\" height=\"16\" count=\"16\" first=\"3\" last=\"9\"/>",
         "<playback forward=\"false\"/>", 3, 9, 9},
        {"<frames width=\"16\" height=\"16\" count=\"16\" first=\"9\" last=\"3\"/>", "", 9, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Animation::HardPtr anim = Make(std::string("<animation id=\"r\" texture=\"cells64\">") +
                                       c.frames + c.playback + "</animation>");
        EXPECT_EQ(anim->GetFirstFrame(), c.first);
        EXPECT_EQ(anim->GetLastFrame(), c.last);
        EXPECT_EQ(anim->GetCurrentFrame(), c.current);
    }
}

TEST_F(AnimationTest, AZeroCellWidthIsReportedAndSelectsNoRectangle) {
    Register("cells32", 32, 32);
    testsupport::ReportRecorder rec;
    Animation::HardPtr anim = Make(
        "<animation id=\"z\" texture=\"cells32\"><frames width=\"0\" height=\"8\" "
        "count=\"4\" first=\"2\" last=\"3\"/></animation>");
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(anim->GetCurrentFrame(), 2);
    ExpectRect(anim->GetUvRect(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(AnimationTest, NumberedFilesAreOrderedByNumber) {
    WritePng("frames/walk2.png", 4, 2);
    WritePng("frames/walk10.png", 4, 2);
    WritePng("frames/walk1.png", 4, 2);
    Animation::HardPtr anim =
        Make("<animation id=\"w\" path=\"" + P("frames") + "\" basename=\"walk\"/>");
    ASSERT_EQ(anim->GetFrames().size(), 3u);
    EXPECT_EQ(anim->GetFrames()[0]->GetName(), P("frames/walk1.png"));
    EXPECT_EQ(anim->GetFrames()[1]->GetName(), P("frames/walk2.png"));
    EXPECT_EQ(anim->GetFrames()[2]->GetName(), P("frames/walk10.png"));
    EXPECT_EQ(anim->GetFrameCount(), 3);
    EXPECT_EQ(anim->GetFrameWidth(), 4);
    EXPECT_EQ(anim->GetFrameHeight(), 2);
    EXPECT_EQ(anim->GetLastFrame(), 2);

    // Without a base name the listing's order stays; a group files the textures.
    Animation::HardPtr listed =
        Make("<animation id=\"l\" path=\"" + P("frames") + "\" group=\"walkGroup\"/>");
    ASSERT_EQ(listed->GetFrames().size(), 3u);
    EXPECT_EQ(listed->GetFrames()[1]->GetName(), P("frames/walk10.png"));
    EXPECT_TRUE(ResourceManager::Instance()
                    .GetOrCreateGroup("walkGroup")
                    ->Contains(listed->GetFrames()[0].get()));
}

TEST_F(AnimationTest, NoSourceAndNoFilesAreReported) {
    testsupport::ReportRecorder rec;
    Animation::HardPtr none = Make("<animation id=\"n\"/>");
    EXPECT_TRUE(rec.HasMessage("false"));
    rec.Clear();
    Animation::HardPtr empty = Make("<animation id=\"e\" path=\"" + P("nothing") + "\"/>");
    EXPECT_TRUE(rec.HasMessage("false"));
    EXPECT_EQ(empty->GetFrameCount(), 0);
    empty->BeginUse(ResourceLoadMode::Sync);
    empty->EndUse(ResourceLoadMode::Sync);
}
