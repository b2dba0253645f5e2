// Resource description files read by the resource factory: the upload rule, groups,
// the elements it refuses, broken files, frames taken from sheets, combined textures,
// animations outside their sections and the texture memory queries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "IO/VirtualFileSystem.h"
#include "MM/AudioResource.h"
#include "Render/Animation.h"
#include "Render/CombinedTexture.h"
#include "Render/ImageInfoTable.h"
#include "Render/PartialTexture.h"
#include "Render/Sheet.h"
#include "Render/Sprite.h"
#include "Render/Texture.h"
#include "Render/VolumeTexture.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

// Fixture for the resource factory tests. SetUp points the virtual file system's write directory
// at a fresh temporary directory. TearDown resets the shared singletons. Table-driven tests also
// call both by hand, so that each case starts over.
class ResourceFactoryTest : public testing::Test {
protected:
    void SetUp() override {
        AsyncWorkingQueue::Instance().Start(0);
        IO::VirtualFileSystem::Instance().SetWriteDirectory(dir_.Path());
    }
    void TearDown() override {
        // Pending loads are cleared and the queued tasks on both queues are run before the
        // resources are removed. The image table is emptied too, which is why the atlas tests call
        // WriteAtlas again after every reset.
        IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
        ResourceLoadManager::Instance().Clear();
        AsyncWorkingQueue::Instance().ExecuteAllNow(0);
        AsyncWorkingQueue::Instance().ExecuteAllNow(1);
        ResourceManager::Instance().RemoveAll();
        Render::ImageInfoTable::Clear();
    }

    // Every call overwrites the same res.xml in the temporary directory and loads it. A later Load
    // replaces the file but keeps whatever the earlier one registered.
    void Load(const std::string& xml) {
        dir_.Write("res.xml", xml);
        resourceFactory->LoadResources("res.xml");
    }

    // Returns null when no audio resource of that name is registered.
    static MM::AudioResource* Sample(const std::string& name) {
        return ResourceManager::Instance().Find<MM::AudioResource>(name);
    }

    // Collected into a set so that comparisons ignore order and repeated group names.
    static std::set<std::string> GroupsOf(Resource* res) {
        std::vector<std::string> groups;
        ResourceManager::Instance().GetGroupsContaining(res, groups);
        return std::set<std::string>(groups.begin(), groups.end());
    }

    testsupport::TempDir dir_;
};

// The rows without an upload attribute show the default rule. A sample is put to use when it has
// no group, or when one of its groups is exactly "Common". It is left unused for any other group,
// "common" in lower case included.
TEST_F(ResourceFactoryTest, UploadRuleAndGroups) {
    struct Case {
        const char* section;  // attributes of the section
        const char* element;  // attributes of the sample element
        std::set<std::string> groups;
        bool used;
        const char* report;  // a message that must be reported, or null
    };
    // The upload value is read without letter case ('TRUE', 'False'). An element's own group list
    // replaces the section's: it is split at commas and bars, spaces are trimmed, and empty pieces
    // and repeats are dropped, so ' a, b |a,, ' gives {a, b} and group='' gives none. Under a
    // section's upload='false', an element's upload='true' puts the sample to use only when it
    // also names a group. A bad value in the last two rows is reported, and the case is otherwise
    // decided as if the attribute were absent.
    const Case cases[] = {
        {"", "", {}, true, nullptr},
        {"group='ui'", "", {"ui"}, false, nullptr},
        {"group='ui'", "upload='TRUE'", {"ui"}, true, nullptr},
        {"group='ui | Common'", "", {"Common", "ui"}, true, nullptr},
        {"group='common'", "", {"common"}, false, nullptr},
        {"group='ui'", "group=' a, b |a,, '", {"a", "b"}, false, nullptr},
        {"group='ui'", "group=''", {}, true, nullptr},
        {"upload='False'", "upload='true'", {}, false, nullptr},
        {"upload='false'", "upload='true' group='ui'", {"ui"}, true, nullptr},
        {"upload='true' group='Common'", "upload='false'", {"Common"}, false, nullptr},
        {"upload='yes'",
         "",
         {},
         true,
         "Wrong 'upload' attribute: must be 'true' or 'false', not 'yes'"},
        {"group='ui'",
         "upload='1'",
         {"ui"},
         false,
         "Wrong 'upload' value: must be 'true' or 'false', not '1'"},
    };
    // Each case tears the fixture down and sets it up again, so the next case's sample 's' and its
    // groups start from an empty resource manager. The fixture's own TearDown still runs once at
    // the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.element);
        testsupport::ReportRecorder rec;
        Load(std::string("<Resources><Sounds ") + c.section + "><sample id='s' path='s.ogg' " +
             c.element + "/></Sounds></Resources>");
        MM::AudioResource* sample = Sample("s");
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(GroupsOf(sample), c.groups);
        // A sample put to use holds one use right after loading; a sample left unused holds none.
        EXPECT_EQ(sample->GetUseCount(), c.used ? 1 : 0);
        if (c.report) {
            EXPECT_TRUE(rec.HasMessage(c.report));
        } else {
            // A valid case must produce no report at all, not merely none of the listed text.
            EXPECT_EQ(rec.Count(), 0u);
        }
        TearDown();
        SetUp();
    }
}

// A refused alias leaves nothing behind: no texture, no group 'ui', and no loading step. So the
// deferred use on an unrelated sample stays pending until the second file.
TEST_F(ResourceFactoryTest, AliasLeavesNoTraceNotEvenALoadingStep) {
    // A deferred use waits for the next loading step.
    Resource::HardPtr waiting(ResourceManager::Instance().Add<MM::AudioResource>(
        new MM::AudioResource("waiting", "w.ogg", 0, 2, 1.0f, 0, 0.0f, true)));
    waiting->BeginUse(ResourceLoadMode::Deferred);
    {
        // The recorder lives only for the first load, so its count of one covers the alias report
        // alone.
        testsupport::ReportRecorder rec;
        Load(
            "<Resources><Textures group='ui'><texture id='alias' aliasOf='real' path='a.png'/>"
            "</Textures></Resources>");
        EXPECT_TRUE(rec.HasMessage("Texture aliases aren't supported yet"));
        EXPECT_EQ(rec.Count(), 1u);
    }
    EXPECT_FALSE(ResourceManager::Instance().Contains<Render::Texture>("alias"));
    EXPECT_EQ(ResourceManager::Instance().Find<ResourceGroup>("ui"), nullptr);
    // Zero uses means the deferred BeginUse has not been applied: no loading step ran after the
    // alias element.
    EXPECT_EQ(waiting->GetUseCount(), 0);

    // Any other element, even a refused one, is followed by a step.
    testsupport::ReportRecorder rec;
    Load("<Resources><Textures><unknown/></Textures></Resources>");
    // The unknown element is reported, and the step that follows it applies the pending deferred
    // use.
    EXPECT_EQ(waiting->GetUseCount(), 1);
    // Releases the use taken above before TearDown removes the resource.
    waiting->EndUse(ResourceLoadMode::Sync);
}

// The file lacks its closing </Resources>. There is exactly one report, and neither the sample nor
// group 'g' exists, so no element is acted on before the whole file parses.
TEST_F(ResourceFactoryTest, SyntaxErrorRegistersNothing) {
    testsupport::ReportRecorder rec;
    Load("<Resources><Sounds group='g'><sample id='a' path='a.ogg'/></Sounds");
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(Sample("a"), nullptr);
    EXPECT_EQ(ResourceManager::Instance().Find<ResourceGroup>("g"), nullptr);
}

TEST_F(ResourceFactoryTest, MissingFileAndRoot) {
    testsupport::ReportRecorder rec;
    // A missing file is reported by name; rec.Clear then drops that report, so the next checks see
    // only the second load's.
    resourceFactory->LoadResources("absent.xml");
    EXPECT_TRUE(rec.HasMessage("File not found: absent.xml"));
    rec.Clear();
    // The root is <Resource>, not <Resources>. The file is refused with a report whose title names
    // it and whose message mentions the root, and none of its sections are read.
    Load("<Resource><Sounds><sample id='a' path='a.ogg'/></Sounds></Resource>");
    EXPECT_TRUE(rec.HasTitle("Invalid resource file format: res.xml"));
    EXPECT_TRUE(rec.HasMessage("root"));
    EXPECT_EQ(Sample("a"), nullptr);
}

// One file holds an unknown element, a repeated id, an unknown section and texture elements in
// mixed letter case. Each error is reported, and reading goes on to the next element or section.
TEST_F(ResourceFactoryTest, ErrorsMidFileKeepWhatWasCreatedAndGoOn) {
    testsupport::ReportRecorder rec;
    Load(
        "<Resources>"
        "<Sounds group='g'><sample id='a' path='a.ogg'/>"
        "<bogus>text</bogus><sample id='a' path='again.ogg'/><sample id='b' path='b.ogg'/>"
        "</Sounds>"
        "<fonts><font name='f'/></fonts>"
        "<Textures group='t'><TEXTURE id='tex' path='pics/tex.png'/>"
        "<texture3D id='vol' path='vol/slice.png'/><Sprite id='hero' path='pics/hero.png'/>"
        "</Textures>"
        "</Resources>");
    // The report gives the unknown element's tag and its text.
    EXPECT_TRUE(rec.HasMessage("Unknown resource type - name: bogus value: text"));
    // The message names the section, not the element inside it.
    EXPECT_TRUE(rec.HasMessage("Unknown font type: fonts"));
    MM::AudioResource* a = Sample("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPath(), "a.ogg");  // the name taken first stays registered
    // 'b' comes after both the unknown element and the repeated id, and it still joins the
    // section's group.
    ASSERT_NE(Sample("b"), nullptr);
    EXPECT_EQ(GroupsOf(Sample("b")), std::set<std::string>{"g"});

    // Elements compare without letter case; later sections are still read.
    Render::Texture* tex = ResourceManager::Instance().Find<Render::Texture>("tex");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->path, "pics/tex.png");
    // Group 't' is not "Common", so the texture is registered but neither loaded nor put to use,
    // by the same rule as the upload table.
    EXPECT_FALSE(tex->IsLoaded());
    EXPECT_EQ(tex->GetUseCount(), 0);
    EXPECT_TRUE(ResourceManager::Instance().Contains<Render::VolumeTexture>("vol"));
    Render::Sprite* hero = ResourceManager::Instance().Find<Render::Sprite>("hero");
    ASSERT_NE(hero, nullptr);
    // A sprite element builds a texture of its own from its path.
    EXPECT_EQ(hero->GetTexture()->path, "pics/hero.png");
    EXPECT_EQ(GroupsOf(hero), std::set<std::string>{"t"});
}

// Text placed directly in a section counts as an element with an empty name, hence the two spaces
// in the message.
TEST_F(ResourceFactoryTest, StrayTextInASectionIsAnUnknownElement) {
    testsupport::ReportRecorder rec;
    Load("<Resources><Sounds>stray</Sounds></Resources>");
    EXPECT_TRUE(rec.HasMessage("Unknown resource type - name:  value: stray"));
}

// Texture memory is summed per group over the plain textures. The 'vol' volume texture adds
// nothing, since 'ui' equals one + two. A section with any other name also registers its textures,
// under its own group.
TEST_F(ResourceFactoryTest, TextureMemoryCountsTexturesOfTheGroup) {
    Load(
        "<Resources><Textures group='ui'>"
        "<texture id='one' path='one.png'/><texture id='two' path='two.png'/>"
        "<texture3D id='vol' path='vol.png'/><sample id='snd' path='s.ogg'/>"
        "</Textures><Other group='other'><texture id='three' path='three.png'/></Other>"
        "</Resources>");
    ResourceManager& resources = ResourceManager::Instance();
    const unsigned one = resources.Find<Render::Texture>("one")->GetMemoryInUse();
    const unsigned two = resources.Find<Render::Texture>("two")->GetMemoryInUse();
    const unsigned three = resources.Find<Render::Texture>("three")->GetMemoryInUse();
    // A nonzero size shows that the sums below are not trivially zero.
    ASSERT_GT(one, 0u);
    EXPECT_EQ(GetTextureMemoryInUseByGroup("ui"), one + two);
    EXPECT_EQ(GetTextureMemoryInUseByGroup("other"), three);
    // A group nobody declared gives zero rather than an error.
    EXPECT_EQ(GetTextureMemoryInUseByGroup("nobody"), 0u);
    // The total across all groups equals the three plain textures, again without the volume
    // texture.
    EXPECT_EQ(GetTextureMemoryInUse(), one + two + three);
}

// An atlas description with a plain frame "ui/btn" and a polygon frame "ui/star"
// for a 32 x 32 atlas "atlas.png" whose size the image table gives, so that no file
// is read at all.
void WriteAtlas(const testsupport::TempDir& dir);

// Frame names are the Frames element's path joined to each frame's path, giving "ui/btn.png" and
// "ui/star.png". Only the star frame carries a triangle, which makes it a polygon frame.
const char kFrames[] =
    "<Frames path='ui'>"
    "<frame path='btn.png' x='0' y='0' width='4' height='4' innerX='0' innerY='0' "
    "frameWidth='4' frameHeight='4'/>"
    "<frame path='star.png' x='8' y='0' width='10' height='10' innerX='0' innerY='0' "
    "frameWidth='10' frameHeight='10'><triangle>0,0 10,0 0,10</triangle></frame>"
    "</Frames>";

// Writes the frame list and registers a 32 x 32 PNG size under "atlas", without the extension the
// sheet's path 'atlas.png' carries.
void WriteAtlas(const testsupport::TempDir& dir) {
    dir.Write("atlas.xml", kFrames);
    Render::ImageInfo info;
    info.formats = Render::FORMAT_PNG;
    info.width = 32;
    info.height = 32;
    Render::ImageInfoTable::Register("atlas", info);
}

// The section's basePath 'ui' is put before each path, so 'btn.png' meets the frame "ui/btn.png".
// 'btn.jpg' and './star.png' still find their frames, so neither the extension nor a leading "./"
// counts when matching.
TEST_F(ResourceFactoryTest, FramePathsBecomeTheSheetsFramesWithoutReadingAFile) {
    WriteAtlas(dir_);
    // No image file exists for any path below: a frame must come from the sheet.
    Load(
        "<Resources>"
        "<Sheets group='g'><sheet path='atlas.png' xml='atlas.xml'/></Sheets>"
        "<Textures group='g' basePath='ui'>"
        "<texture id='button' path='btn.png'/>"
        "<sprite id='buttonSprite' path='btn.jpg'/><sprite id='starSprite' path='./star.png'/>"
        "<texture id='other' path='other.png'/>"
        "</Textures></Resources>");
    ResourceManager& resources = ResourceManager::Instance();
    // The sheet is registered under its path, in the group of its section.
    Render::Sheet* sheet = resources.Find<Render::Sheet>("atlas.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(GroupsOf(sheet), std::set<std::string>{"g"});

    auto* button = dynamic_cast<Render::PartialTexture*>(resources.Find<Render::Texture>("button"));
    ASSERT_NE(button, nullptr);
    // Both share the sheet's atlas texture.
    EXPECT_EQ(button->GetAtlas(), sheet->GetAtlas());
    EXPECT_EQ(button->GetName(), "button");
    EXPECT_EQ(GroupsOf(button), std::set<std::string>{"g"});

    Render::Sprite* buttonSprite = resources.Find<Render::Sprite>("buttonSprite");
    ASSERT_NE(buttonSprite, nullptr);
    auto* frame = dynamic_cast<Render::PartialTexture*>(buttonSprite->GetTexture());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetAtlas(), sheet->GetAtlas());
    // Each element gets a partial texture of its own, even when it names the same frame.
    EXPECT_NE(frame, button);

    // A polygon frame is the sheet's own polygonal sprite, renamed, also when the
    // path is written in another form of the frame's name.
    Render::Sprite* starSprite = resources.Find<Render::Sprite>("starSprite");
    ASSERT_NE(starSprite, nullptr);
    EXPECT_EQ(starSprite, sheet->GetPolygon("ui/star"));

    // A path no sheet holds makes a texture of its own.
    Render::Texture* other = resources.Find<Render::Texture>("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<Render::PartialTexture*>(other), nullptr);
    // The plain texture's path keeps the base path.
    EXPECT_EQ(other->path, "ui/other.png");

    // Partial textures count as textures of their group.
    EXPECT_EQ(GetTextureMemoryInUseByGroup("g"),
              unsigned(button->GetMemoryInUse() + other->GetMemoryInUse()));
}

// The rows show that only a section named exactly "Sheets", in that letter case, lets a later
// section of the same file see the sheet. The second file sees the sheet in every case, so the
// sheet element is registered whatever its section is called.
TEST_F(ResourceFactoryTest, SheetsAreFoundWhenRegisteredBeforeOrMadeInASheetsSection) {
    struct Case {
        const char* sheetSection;
        bool found;
    };
    const Case cases[] = {{"Sheets", true}, {"Atlases", false}, {"sheets", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheetSection);
        // Called on every pass, since TearDown empties the image table.
        WriteAtlas(dir_);
        Load(std::string("<Resources><") + c.sheetSection +
             " group='g'><sheet path='atlas.png' xml='atlas.xml'/>"
             "<texture id='early' path='ui/btn.png'/></" +
             c.sheetSection +
             "><Textures group='g'><texture id='late' path='ui/btn.png'/></Textures>"
             "</Resources>");
        ResourceManager& resources = ResourceManager::Instance();
        // The sheet list is taken anew only after the section ends.
        EXPECT_EQ(dynamic_cast<Render::PartialTexture*>(resources.Find<Render::Texture>("early")),
                  nullptr);
        // 'late' becomes a frame only in the "Sheets" row.
        EXPECT_EQ(dynamic_cast<Render::PartialTexture*>(resources.Find<Render::Texture>("late")) !=
                      nullptr,
                  c.found);

        // A second file finds every sheet registered before it was read.
        Load(
            "<Resources><Textures group='g'><texture id='again' path='ui/btn'/></Textures>"
            "</Resources>");
        // A path without an extension, 'ui/btn', also matches the frame.
        EXPECT_NE(dynamic_cast<Render::PartialTexture*>(resources.Find<Render::Texture>("again")),
                  nullptr);
        TearDown();
        SetUp();
    }
}

// Three elements without an id name sheet frames. The result is three reports, one per element,
// and nothing registered under an empty name.
TEST_F(ResourceFactoryTest, FrameFromASheetWithoutIdIsReportedAndNotRegistered) {
    WriteAtlas(dir_);
    testsupport::ReportRecorder rec;
    Load(
        "<Resources><Sheets group='g'><sheet path='atlas.png' xml='atlas.xml'/></Sheets>"
        "<Textures group='g'><texture path='ui/btn.png'/><sprite path='ui/btn.png'/>"
        "<sprite path='ui/star.png'/></Textures></Resources>");
    EXPECT_EQ(rec.Count(), 3u);
    EXPECT_TRUE(rec.HasMessage("Attribute 'id' doesn't exist"));
    EXPECT_FALSE(ResourceManager::Instance().Contains<Render::Texture>(""));
    EXPECT_FALSE(ResourceManager::Instance().Contains<Render::Sprite>(""));
    // The polygon stays with its sheet under its frame's own name.
    Render::Sheet* sheet = ResourceManager::Instance().Find<Render::Sheet>("atlas.png");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetPolygon("ui/star"), nullptr);
    // A sprite with an id takes the polygon over under its own id. With no such sprite, the
    // polygon keeps the last part of its frame path, "star".
    EXPECT_EQ(sheet->GetPolygon("ui/star")->GetName(), "star");
}

// A file named like the texture's path with "_pc" before the extension makes that texture
// combined, and its companion path is kept without the extension. The file holds no image data.
// 'b' has no such file and stays a plain texture.
TEST_F(ResourceFactoryTest, TextureWithACompanionImageIsCombined) {
    dir_.Write("pics/a_pc.png", "companion");
    Load(
        "<Resources><Textures group='g'>"
        "<texture id='a' path='pics/a.png'/><texture id='b' path='pics/b.png'/>"
        "</Textures></Resources>");
    ResourceManager& resources = ResourceManager::Instance();
    auto* a = dynamic_cast<Render::CombinedTexture*>(resources.Find<Render::Texture>("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, "pics/a.png");
    EXPECT_EQ(a->companionPath, "pics/a_pc");
    Render::Texture* b = resources.Find<Render::Texture>("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(dynamic_cast<Render::CombinedTexture*>(b), nullptr);
}

}  // namespace

// An animation element inside a Textures section is refused with a report naming the section, and
// nothing is registered under its id.
TEST_F(ResourceFactoryTest, AnAnimationOutsideAnAnimationSectionIsRefused) {
    testsupport::ReportRecorder rec;
    Load("<Resources><Textures><animation id='lost' sheetId='none'/></Textures></Resources>");
    EXPECT_TRUE(rec.HasMessage("Unknown animation type: Textures"));
    EXPECT_EQ(ResourceManager::Instance().Find<Render::Animation>("lost"), nullptr);
}
