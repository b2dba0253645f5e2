// Frame animations: cells of one texture with their texture rectangles, numbered
// frame files, the range and the textures kept in use.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "Core/ResourceManager.h"
#include "ImageFixtures.h"
#include "Render/Animation.h"
#include "Render/Sheet.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::Animation;

namespace {

// Builds animations from XML text and prepares the textures and PNG files they refer to. Each test
// registers its resources with ResourceManager before calling Make, so the lookups by id inside
// the Animation constructor find them.
class AnimationTest : public fixtures::GLTest {
protected:
    // rapidxml parses in place and needs a writable, zero-terminated buffer, hence the copy into
    // text with a trailing '\0'. Both text and doc are destroyed on return, so the Animation
    // constructor has to take everything it needs from the node while it runs.
    Animation::HardPtr Make(const std::string& xml) {
        std::vector<char> text(xml.begin(), xml.end());
        text.push_back('\0');
        rapidxml::xml_document<> doc;
        doc.parse<0>(text.data());
        return Animation::HardPtr(new Animation(doc.first_node()));
    }

    // A registered blank texture of the given size.
    void Register(const std::string& id, int width, int height) {
        // The texture is registered under textureID, which is what an animation's texture
        // attribute names. It holds no picture, so only its width and height affect the rectangles
        // computed from it.
        Render::Texture* texture = new Render::Texture(width, height, 0);
        texture->textureID = id;
        ResourceManager::Instance().Add<Render::Texture>(texture);
    }

    // Writes an 8-bit RGB PNG filled with fixtures::Pattern. It serves as a numbered frame file or
    // as an atlas image, whose width and height the animation reads back.
    void WritePng(const std::string& name, int width, int height) {
        fixtures::PngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        picture.rows = fixtures::Pattern(width, height, 3);
        fixtures::WriteFile(P(name), fixtures::EncodePng(picture));
    }
};

// Compares the four edges of a texture rectangle with EXPECT_FLOAT_EQ. That macro allows a few
// units in the last place, so fractions such as 0.25 produced by a division still match.
void ExpectRect(const FRect& rect, float xStart, float xEnd, float yStart, float yEnd) {
    EXPECT_FLOAT_EQ(rect.xStart, xStart);
    EXPECT_FLOAT_EQ(rect.xEnd, xEnd);
    EXPECT_FLOAT_EQ(rect.yStart, yStart);
    EXPECT_FLOAT_EQ(rect.yEnd, yEnd);
}

}  // namespace

// A 256 x 128 texture in 64 x 64 cells holds 4 columns and 2 rows, which matches count=8. Frame 5
// is column 5 % 4 = 1, so x runs from 64 / 256 = 0.25 to 0.5. It is row 5 / 4 = 1, for which the
// expected y range is 0 to 0.5. The next frame, 6, moves one column right to 0.5 to 0.75. fps=10
// gives a frame time of 1 / 10 = 0.1 s.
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
    // The pixelType string "4444-" is expected to select RGBA4444 without dithering on the texture
    // the animation refers to.
    EXPECT_EQ(anim->GetTexture()->pixelType, EnginePixelType::RGBA4444);
    EXPECT_FALSE(anim->GetTexture()->IsDithered());

    // Loading keeps the texture in use.
    const int uses = anim->GetTexture()->GetUseCount();
    // BeginUse and EndUse come in pairs. Each one adds or removes exactly one use of the texture,
    // so the count returns to its starting value.
    anim->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(anim->GetTexture()->GetUseCount(), uses + 1);
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(anim->GetTexture()->GetUseCount(), uses);
}

// A 64 x 64 texture in 16 x 16 cells has 16 frames, numbered 0 to 15. With neither first nor last
// given, both are 0. The values -5 and 99 are clamped to 0 and 15. forward=false starts at the
// last frame, 9. A last below first is raised to first, giving 9, 9, 9.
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
        // SCOPED_TRACE prints the frames element with any failure, so the failing row of the table
        // can be told apart.
        SCOPED_TRACE(c.frames);
        Animation::HardPtr anim = Make(std::string("<animation id=\"r\" texture=\"cells64\">") +
                                       c.frames + c.playback + "</animation>");
        EXPECT_EQ(anim->GetFirstFrame(), c.first);
        EXPECT_EQ(anim->GetLastFrame(), c.last);
        EXPECT_EQ(anim->GetCurrentFrame(), c.current);
    }
}

// A zero cell width leaves no columns to divide the texture into. The constructor makes exactly
// one report, still sets the current frame from first=2, and leaves the UV rectangle all zero.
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

// The files are written out of order. With basename=walk they are sorted by the number after the
// base name, so walk10 follows walk2 rather than sitting between walk1 and walk2. The frame size 4
// x 2 is read from the files, and the last frame is count - 1 = 2.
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
    // Without a base name the test expects walk10 second, between walk1 and walk2. The group
    // attribute files each loaded frame texture into the named group, and GetOrCreateGroup finds
    // that group again.
    ASSERT_EQ(listed->GetFrames().size(), 3u);
    EXPECT_EQ(listed->GetFrames()[1]->GetName(), P("frames/walk10.png"));
    EXPECT_TRUE(ResourceManager::Instance()
                    .GetOrCreateGroup("walkGroup")
                    ->Contains(listed->GetFrames()[0].get()));
}

// Two cases are each expected to make a report whose message contains "false": an animation with
// no texture, sheet or path, and one whose directory holds no files. The empty one has zero
// frames, and a BeginUse/EndUse cycle is still run on it.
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

// Adds atlas writing on top of AnimationTest: an XML description plus a PNG strip, loaded through
// Render::Sheet.
class AtlasAnimationTest : public AnimationTest {
protected:
    // An atlas "name.xml" + "name.png" of `count` frames f00, f01, ... of 4 x 2
    // pixels side by side, so that frame i (in name order) lies at x = 4 i.
    void Atlas(const std::string& name, int count) {
        std::string xml = "<Frames>";
        for (int i = 0; i < count; ++i) {
            // Names are padded to two digits (f00 to f09, then f10 onward), so sorting by name
            // keeps index order for up to 100 frames. For example, frame 12 is named f12 and sits
            // at x = 48.
            const std::string frame = (i < 10 ? "f0" : "f") + std::to_string(i);
            xml += "<frame path=\"" + frame + ".png\" x=\"" + std::to_string(4 * i) +
                   "\" y=\"0\" width=\"4\" height=\"2\" innerX=\"0\" innerY=\"0\" "
                   "frameWidth=\"4\" frameHeight=\"2\"/>";
        }
        xml += "</Frames>";
        // The description and the image share the base name, so name.xml and name.png sit side by
        // side. The PNG is 4 * count pixels wide so that it holds every frame.
        fixtures::WriteFile(P(name + ".xml"), fixtures::Bytes(xml.begin(), xml.end()));
        WritePng(name + ".png", 4 * count, 2);
    }
};

// The 24-frame sheet is registered under its PNG path, which is the value sheetId names.
// first_frame=10 and last_frame=19 select a sub-range of 10 frames. first=2 counts from the start
// of that sub-range, so playback begins at 10 + 2 = 12, and frame parts are looked up by sheet
// index.
TEST_F(AtlasAnimationTest, ASubRangeOfARegisteredSheetCountsFromItsStart) {
    Atlas("strip", 24);
    Render::Sheet::HardPtr sheet(
        Render::Sheet::Create(P("strip.xml"), P("strip.png"), "", 0, true, 0));
    ResourceManager::Instance().Add<Render::Sheet>(sheet.get());
    Animation::HardPtr anim = Make("<animation id=\"s\" sheetId=\"" + P("strip.png") +
                                   "\" first_frame=\"10\" last_frame=\"19\" alphaBlend=\"1\">"
                                   "<frames first=\"2\"/></animation>");
    EXPECT_EQ(anim->GetSheet(), sheet.get());
    EXPECT_EQ(anim->GetFrameCount(), 10);
    EXPECT_EQ(anim->GetSheetFrameCount(), 24);
    EXPECT_EQ(anim->GetFirstFrame(), 12);
    EXPECT_EQ(anim->GetLastFrame(), 19);
    EXPECT_EQ(anim->GetCurrentFrame(), 12);
    EXPECT_EQ(anim->GetFramePart(), sheet->GetTextureByIndex(12));
    EXPECT_EQ(anim->GetNextFramePart(), sheet->GetTextureByIndex(13));
    EXPECT_EQ(anim->GetFrameWidth(), 4);
    EXPECT_EQ(anim->GetFrameHeight(), 2);

    // Indices below the sub-range count from its start; the companion wraps.
    anim->SetFrame(7);
    // SetFrame(7) is below the sub-range start of 10, so it is read as an offset: 10 + 7 = 17.
    EXPECT_EQ(anim->GetCurrentFrame(), 17);
    // 19 lies inside the range and is its last frame, so the next part wraps to the first playback
    // frame, 12, and not to the sub-range start, 10.
    anim->SetFrame(19);
    EXPECT_EQ(anim->GetNextFramePart(), sheet->GetTextureByIndex(12));

    // Loading keeps the sheet in use.
    const int uses = sheet->GetUseCount();
    // Here the sheet, not a texture, gains one use per BeginUse and loses it again on EndUse.
    anim->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(sheet->GetUseCount(), uses + 1);
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(sheet->GetUseCount(), uses);
}

// first_frame=-3 and last_frame=40 fall outside a 6-frame atlas. They are clamped to 0 and 5,
// which leaves all 6 frames in use.
TEST_F(AtlasAnimationTest, SubRangeEndsOutsideTheAtlasAreClamped) {
    Atlas("clamp", 6);
    Render::Sheet::HardPtr sheet(
        Render::Sheet::Create(P("clamp.xml"), P("clamp.png"), "", 0, true, 0));
    ResourceManager::Instance().Add<Render::Sheet>(sheet.get());
    Animation::HardPtr anim = Make("<animation id=\"c\" sheetId=\"" + P("clamp.png") +
                                   "\" first_frame=\"-3\" last_frame=\"40\"/>");
    EXPECT_EQ(anim->GetFirstFrame(), 0);
    EXPECT_EQ(anim->GetLastFrame(), 5);
    EXPECT_EQ(anim->GetFrameCount(), 6);
}

// Given only a path, the animation builds the sheet from walk.xml and walk.png and registers it
// under the PNG path, so Find returns it. The frames come from the sheet, so GetFrames is empty,
// and forward=false starts playback at last=3. A second animation made from the same XML finds the
// registered sheet and points at the same object.
TEST_F(AtlasAnimationTest, APathWithADescriptionBuildsAndRegistersTheSheetOnce) {
    Atlas("walk", 5);
    const std::string xml = "<animation id=\"p\" path=\"" + P("walk") +
                            "\" group=\"atlasGroup\" pixelType=\"4444-\">"
                            "<frames first=\"1\" last=\"3\"/><playback forward=\"false\"/>"
                            "</animation>";
    Animation::HardPtr anim = Make(xml);
    Render::Sheet* sheet = ResourceManager::Instance().Find<Render::Sheet>(P("walk.png"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(anim->GetSheet(), sheet);
    EXPECT_EQ(anim->GetFrameCount(), 5);
    EXPECT_EQ(anim->GetFirstFrame(), 1);
    EXPECT_EQ(anim->GetLastFrame(), 3);
    EXPECT_EQ(anim->GetCurrentFrame(), 3);
    EXPECT_EQ(anim->GetFramePart(), sheet->GetTextureByIndex(3));
    EXPECT_TRUE(anim->GetFrames().empty());
    // The pixelType attribute reaches the atlas texture with the same result as on the plain
    // texture in the first test.
    EXPECT_EQ(sheet->GetAtlas()->pixelType, EnginePixelType::RGBA4444);
    EXPECT_FALSE(sheet->GetAtlas()->IsDithered());

    // A second animation of the same atlas shares the registered sheet.
    Animation::HardPtr again = Make(xml);
    EXPECT_EQ(again->GetSheet(), sheet);
}
