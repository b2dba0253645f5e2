// Animation elements of resource description files: the section decides whether a
// frame animation or a streaming animation is made, and both are registered and
// filed like any other resource.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <png.h>

#include "Core/ResourceFactory.h"
#include "Core/ResourceManager.h"
#include "ImageFixtures.h"
#include "Render/Animation.h"
#include "Render/Sheet.h"
#include "Render/StreamingAnimation.h"
#include "TextureFixtures.h"

namespace {

// Fixture that writes description files into the test's folder through P and reads back the groups
// a resource was filed under.
class AnimationResourcesTest : public fixtures::GLTest {
protected:
    void Write(const std::string& name, const std::string& text) {
        fixtures::WriteFile(P(name), fixtures::Bytes(text.begin(), text.end()));
    }

    // A set makes the comparison ignore order and duplicates.
    static std::set<std::string> GroupsOf(Resource* res) {
        std::vector<std::string> groups;
        ResourceManager::Instance().GetGroupsContaining(res, groups);
        return std::set<std::string>(groups.begin(), groups.end());
    }
};

}  // namespace

TEST_F(AnimationResourcesTest, AnimationElementsAreMadeByTheirSection) {
    // Two 4 x 4 frames side by side, at x 0 and x 4, so together they span the 8 x 4 picture
    // written next.
    Write("atlas.xml",
          "<Frames><frame path='a.png' x='0' y='0' width='4' height='4' innerX='0' innerY='0' "
          "frameWidth='4' frameHeight='4'/><frame path='b.png' x='4' y='0' width='4' "
          "height='4' innerX='0' innerY='0' frameWidth='4' frameHeight='4'/></Frames>");
    fixtures::PngPicture picture;
    picture.width = 8;
    picture.height = 4;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.rows = fixtures::Pattern(8, 4, 3);
    fixtures::WriteFile(P("atlas.png"), fixtures::EncodePng(picture));
    // The index lies under spin_anim while res.xml names the path spin; the expected frame count
    // of 2 comes from this count.
    Write("spin_anim/index.xml",
          "<Frames count='2' frameWidth='8' frameHeight='4' fpsFactor='1.0'>"
          "<frame name='f0' innerX='0' innerY='0' width='8' height='4'/>"
          "<frame name='f1' innerX='0' innerY='0' width='8' height='4'/></Frames>");
    // The frame animation names its sheet by the sheet's path, and its element is upper case while
    // the streaming one is lower case, so only the enclosing section can decide the kind.
    Write("res.xml",
          "<Resources>"
          "<Sheets group='g'><sheet path='" +
              P("atlas.png") + "' xml='" + P("atlas.xml") +
              "'/></Sheets>"
              "<Animations group='g'><ANIMATION id='walk' sheetId='" +
              P("atlas.png") +
              "'><playback fps='20'/></ANIMATION></Animations>"
              "<StreamingAnimations group='g'><animation id='spin' path='" +
              P("spin") + "'/></StreamingAnimations></Resources>");
    // The frame animation is expected to take its frames from the sheet's atlas description.
    resourceFactory->LoadResources(P("res.xml"));

    ResourceManager& resources = ResourceManager::Instance();
    Render::Animation* walk = resources.Find<Render::Animation>("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetSheet(), resources.Find<Render::Sheet>(P("atlas.png")));
    // Two frames, one for each frame entry in atlas.xml.
    EXPECT_EQ(walk->GetFrameCount(), 2);
    // A playback rate of 20 fps gives 1 / 20 = 0.05 s per frame.
    EXPECT_FLOAT_EQ(walk->GetFrameTime(), 0.05f);
    EXPECT_EQ(GroupsOf(walk), std::set<std::string>{"g"});
    // Each id is registered only as the kind its section made, never as both.
    EXPECT_EQ(resources.Find<Render::StreamingAnimation>("walk"), nullptr);

    Render::StreamingAnimation* spin = resources.Find<Render::StreamingAnimation>("spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetFrameCount(), 2);
    EXPECT_EQ(GroupsOf(spin), std::set<std::string>{"g"});
    EXPECT_EQ(resources.Find<Render::Animation>("spin"), nullptr);
}
