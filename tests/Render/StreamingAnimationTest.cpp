// Streaming animations: packages, folders and atlas frame lists read through their
// providers, the sharing of providers and frame textures, the playback values, the
// memory count, loading and unloading, and content that cannot be used.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Core/Resource.h"
#include "IO/VirtualFileSystem.h"
#include "ImageFixtures.h"
#include "Render/StreamingAnimation.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Support/ZipWriter.h"
#include "TextureFixtures.h"

using Render::StreamingAnimation;

namespace {

// One frame of an index: its name, the inner offset as written in the file, and its pixel size.
struct FrameSpec {
    std::string name;
    int innerX;
    int innerY;
    int width;
    int height;
};

std::string Index(int frameWidth, int frameHeight, const char* fpsFactor,
                  const std::vector<FrameSpec>& frames) {
    // The count attribute comes from the vector's size and fpsFactor is copied as text, so callers
    // pass a factor such as 2.0 verbatim.
    std::string xml = "<Frames count=\"" + std::to_string(frames.size()) + "\" frameWidth=\"" +
                      std::to_string(frameWidth) + "\" frameHeight=\"" +
                      std::to_string(frameHeight) + "\" fpsFactor=\"" + fpsFactor + "\">";
    for (const FrameSpec& f : frames) {
        xml += "<frame name=\"" + f.name + "\" innerX=\"" + std::to_string(f.innerX) +
               "\" innerY=\"" + std::to_string(f.innerY) + "\" width=\"" + std::to_string(f.width) +
               "\" height=\"" + std::to_string(f.height) + "\"/>";
    }
    return xml + "</Frames>";
}

// n frames of 8 by 4 pixels at the frame's corner.
std::vector<FrameSpec> SimpleFrames(int n) {
    std::vector<FrameSpec> frames;
    for (int i = 0; i < n; ++i) {
        frames.push_back({"f" + std::to_string(i), 0, 0, 8, 4});
    }
    return frames;
}

std::string AsString(const fixtures::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A grey JPEG whose file size differs with its content.
std::string Jpeg(int width, int height, int components, int seed) {
    // Each byte is (i * 37 + seed * 101) mod 256; a new seed per image lets tests match each
    // frame's colour and alpha byte counts to the members they came from.
    fixtures::Bytes pixels(size_t(width) * height * components);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t((i * 37 + size_t(seed) * 101) & 0xff);
    }
    return AsString(fixtures::EncodeJpeg(width, height, components, pixels));
}

class StreamingAnimationTest : public fixtures::GLTest {
protected:
    // The animation of an "animation" element given as text.
    StreamingAnimation::HardPtr Make(const std::string& xml) {
        // rapidxml parses in place, so the text is copied into a writable buffer with a closing
        // null; buffer and document die on return, so the animation must take what it needs from
        // the node while it is constructed.
        std::vector<char> text(xml.begin(), xml.end());
        text.push_back('\0');
        rapidxml::xml_document<> doc;
        doc.parse<0>(text.data());
        return StreamingAnimation::HardPtr(new StreamingAnimation(doc.first_node()));
    }

    StreamingAnimation::HardPtr Make(const std::string& path, const std::string& children) {
        // The id is always anim, and children holds the optional frames and playback elements.
        return Make("<animation id=\"anim\" path=\"" + path + "\">" + children + "</animation>");
    }

    // A folder-form animation's index without frame files, for what construction
    // alone decides.
    std::string FolderIndex(const std::string& name, const std::string& index) {
        // The index goes into a folder named after the path plus _anim, while the returned path
        // lacks that suffix; the animation is given the bare path and still opens the folder form.
        fixtures::WriteFile(P(name + "_anim/index.xml"),
                            fixtures::Bytes(index.begin(), index.end()));
        return P(name);
    }

    // A package of frames named in the index, each with a colour and an alpha JPEG.
    std::string Package(const std::string& name, const std::vector<FrameSpec>& frames,
                        std::vector<size_t>* colorSizes = nullptr,
                        std::vector<size_t>* alphaSizes = nullptr) {
        std::vector<testsupport::ZipMember> members;
        // The index always states a 16 by 8 frame and fps factor 2.0, whatever frame sizes are
        // given.
        members.push_back({"index.xml", Index(16, 8, "2.0", frames), true});
        int seed = 0;
        for (const FrameSpec& f : frames) {
            // Seeds run 1, 2, 3 and on, colour before alpha, so no two images share their content.
            const std::string color = Jpeg(f.width, f.height, 3, ++seed);
            const std::string alpha = Jpeg(f.width, f.height, 1, ++seed);
            members.push_back({f.name + "c.jpg", color, false});
            members.push_back({f.name + "a.jpg", alpha, true});
            if (colorSizes != nullptr) {
                colorSizes->push_back(color.size());
            }
            if (alphaSizes != nullptr) {
                alphaSizes->push_back(alpha.size());
            }
        }
        // The archive gets the .anim extension and the returned path is without it.
        testsupport::WriteZip(P(name + ".anim"), members);
        return P(name);
    }
};

Render::AnimDataProvider* AnimProvider(const StreamingAnimation& anim) {
    // Null when the animation has no provider, or when its provider is of another kind, such as
    // the sheet provider of an atlas frame list.
    return dynamic_cast<Render::AnimDataProvider*>(anim.GetProvider());
}

}  // namespace

TEST_F(StreamingAnimationTest, PackageOpensWithItsFramesAndCountsTheirMemory) {
    std::vector<size_t> colorSizes;
    std::vector<size_t> alphaSizes;
    const std::string path =
        Package("walk", {{"a", 2, 1, 12, 6}, {"b", 0, 0, 16, 8}}, &colorSizes, &alphaSizes);
    StreamingAnimation::HardPtr anim = Make(path, "");

    Render::AnimDataProvider* provider = AnimProvider(*anim);
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(provider->IsFolder());
    EXPECT_EQ(anim->GetName(), "anim");
    EXPECT_EQ(anim->GetFrameCount(), 2);
    EXPECT_EQ(anim->GetFrameWidth(), 16);
    EXPECT_EQ(anim->GetFrameHeight(), 8);
    EXPECT_FLOAT_EQ(anim->GetFpsFactor(), 2.0f);
    // Turned inner y: 8 - 6 - 1 = 1 and 8 - 8 - 0 = 0.
    EXPECT_EQ(anim->GetInnerOffset(), IPoint(0, 0));
    EXPECT_EQ(provider->GetFrameBox(0).innerX, 2);
    EXPECT_EQ(provider->GetFrameBox(0).innerY, 1);
    // 16 + 2 - 0 and 8 + 1 - 0, to powers of two.
    EXPECT_EQ(anim->GetTextureWidth(), 32);
    EXPECT_EQ(anim->GetTextureHeight(), 16);
    EXPECT_EQ(provider->GetFrameName(1), "b");
    // Construction reads only the index; no frame data is open until the animation is used.
    EXPECT_FALSE(provider->IsOpen());

    const int closedMemory = anim->GetMemoryInUse();
    // While closed, the count covers at least the object itself and a fixed record for each of the
    // two frames.
    EXPECT_GE(closedMemory,
              int(sizeof(StreamingAnimation) + 2 * Render::AnimDataProvider::kRecordMemory));

    // A synchronous use opens the package and holds each frame's compressed colour and alpha
    // bytes, matching the JPEG sizes written, so the memory count grows by at least their sum.
    anim->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(anim->IsLoaded());
    EXPECT_TRUE(provider->IsOpen());
    size_t frameBytes = 0;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(provider->GetColorBytes(i), colorSizes[size_t(i)]);
        EXPECT_EQ(provider->GetAlphaBytes(i), alphaSizes[size_t(i)]);
        frameBytes += colorSizes[size_t(i)] + alphaSizes[size_t(i)];
    }
    EXPECT_GE(anim->GetMemoryInUse(), closedMemory + int(frameBytes));

    // Ending the use closes the provider, drops the compressed bytes, returns the memory count to
    // exactly its closed value and marks the animation dirty.
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(anim->IsLoaded());
    EXPECT_FALSE(provider->IsOpen());
    EXPECT_EQ(provider->GetColorBytes(0), 0u);
    EXPECT_EQ(anim->GetMemoryInUse(), closedMemory);
    EXPECT_TRUE(anim->IsDirty());
}

TEST_F(StreamingAnimationTest, FolderFormReadsFramesAndReportsAMissingFile) {
    const std::string path = FolderIndex("run", Index(8, 4, "1.0", SimpleFrames(2)));
    const std::string color0 = Jpeg(8, 4, 3, 1);
    const std::string alpha0 = Jpeg(8, 4, 1, 2);
    const std::string color1 = Jpeg(8, 4, 3, 3);
    // Frame 1 gets no alpha file, f1a.jpg, so opening has something to report.
    fixtures::WriteFile(P("run_anim/f0c.jpg"), fixtures::Bytes(color0.begin(), color0.end()));
    fixtures::WriteFile(P("run_anim/f0a.jpg"), fixtures::Bytes(alpha0.begin(), alpha0.end()));
    fixtures::WriteFile(P("run_anim/f1c.jpg"), fixtures::Bytes(color1.begin(), color1.end()));
    StreamingAnimation::HardPtr anim = Make(path, "");
    Render::AnimDataProvider* provider = AnimProvider(*anim);
    ASSERT_NE(provider, nullptr);
    EXPECT_TRUE(provider->IsFolder());

    {
        // The recorder is scoped to BeginUse so only reports from opening are counted: exactly
        // one, naming the full missing path.
        testsupport::ReportRecorder rec;
        anim->BeginUse(ResourceLoadMode::Sync);
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_TRUE(rec.HasMessage("File not found: " + P("run_anim/f1a.jpg")));
    }
    // The missing file does not stop the open: frame 1's alpha counts 0 bytes while the other
    // three match the sizes written.
    EXPECT_TRUE(provider->IsOpen());
    EXPECT_EQ(provider->GetColorBytes(0), color0.size());
    EXPECT_EQ(provider->GetAlphaBytes(0), alpha0.size());
    EXPECT_EQ(provider->GetColorBytes(1), color1.size());
    EXPECT_EQ(provider->GetAlphaBytes(1), 0u);
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(provider->IsOpen());
}

TEST_F(StreamingAnimationTest, FramesArePlacedByTheirSmallestInnerOffset) {
    // Frame height 60: the written inner y 10 and 6 turn into 0 and 4.
    const std::string path =
        FolderIndex("place", Index(100, 60, "1.0", {{"a", 3, 10, 100, 50}, {"b", 7, 6, 100, 50}}));
    StreamingAnimation::HardPtr anim = Make(path, "");
    const Render::Detail::AnimationDataProvider* provider = anim->GetProvider();
    ASSERT_NE(provider, nullptr);
    // The inner offset is (min(3, 7), min(0, 4)) = (3, 0); boxes are rebased on it, so inner x
    // becomes 0 and 4 while inner y stays 0 and 4.
    EXPECT_EQ(anim->GetInnerOffset(), IPoint(3, 0));
    // Width 100 + 7 - 3 = 104 rounds up to 128; height 60 + 4 - 0 = 64 is already a power of two.
    EXPECT_EQ(anim->GetTextureWidth(), 128);
    EXPECT_EQ(anim->GetTextureHeight(), 64);
    EXPECT_EQ(provider->GetFrameBox(0).innerX, 0);
    EXPECT_EQ(provider->GetFrameBox(1).innerX, 4);
    EXPECT_EQ(provider->GetFrameBox(0).innerY, 0);
    EXPECT_EQ(provider->GetFrameBox(1).innerY, 4);
}

TEST_F(StreamingAnimationTest, AnimationsOfOnePathShareOneProviderWhileOneLives) {
    const std::string path = FolderIndex("shared", Index(8, 4, "1.0", SimpleFrames(3)));
    StreamingAnimation::HardPtr a = Make(path, "");
    StreamingAnimation::HardPtr b = Make(path, "");
    ASSERT_NE(a->GetProvider(), nullptr);
    // Both animations of one path hold the very same provider object.
    EXPECT_EQ(a->GetProvider(), b->GetProvider());

    // While a provider lives its index is not read again.
    FolderIndex("shared", Index(8, 4, "1.0", SimpleFrames(5)));
    // The index on disk now lists five frames, but c reuses the living provider and still sees
    // three.
    StreamingAnimation::HardPtr c = Make(path, "");
    EXPECT_EQ(c->GetProvider(), a->GetProvider());
    EXPECT_EQ(c->GetFrameCount(), 3);

    // Once every holder is gone the provider goes too, so d builds a new one that reads the
    // five-frame index.
    a.reset();
    b.reset();
    c.reset();
    StreamingAnimation::HardPtr d = Make(path, "");
    EXPECT_EQ(d->GetFrameCount(), 5);
}

TEST_F(StreamingAnimationTest, TheSharedProviderClosesWhenItsLastLoadedAnimationUnloads) {
    std::vector<size_t> colorSizes;
    std::vector<size_t> alphaSizes;
    const std::string path = Package("pair", SimpleFrames(3), &colorSizes, &alphaSizes);
    StreamingAnimation::HardPtr first = Make(path, "");
    StreamingAnimation::HardPtr second = Make(path, "");
    // Both animations resolve to the provider of the one package.
    Render::AnimDataProvider* provider = AnimProvider(*second);
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(AnimProvider(*first), provider);
    first->BeginUse(ResourceLoadMode::Sync);
    second->BeginUse(ResourceLoadMode::Sync);

    // The other animation still has the compressed colour and alpha of its next
    // frame, which is what decoding that frame reads.
    first->EndUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(provider->IsOpen());
    // An animation built without children starts at frame 0, so next is 1, a valid frame of the
    // three.
    const int next = second->GetCurrentFrame() + 1;
    EXPECT_EQ(provider->GetColorBytes(next), colorSizes[size_t(next)]);
    EXPECT_EQ(provider->GetAlphaBytes(next), alphaSizes[size_t(next)]);

    // Loading and unloading it again counts once; the last user closes the frames.
    first->BeginUse(ResourceLoadMode::Sync);
    first->EndUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(provider->IsOpen());
    // Only when the second, last loaded animation ends its use does the provider close and drop
    // the bytes.
    second->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(provider->IsOpen());
    EXPECT_EQ(provider->GetColorBytes(next), 0u);

    // A loaded animation that is destroyed gives up its use too.
    second->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(provider->GetUserCount(), 1);
    // The provider pointer stays valid after the reset because first still holds the shared
    // provider; destroying the loaded animation releases its use, so the count falls to 0 and the
    // frames close.
    second.reset();
    EXPECT_EQ(provider->GetUserCount(), 0);
    EXPECT_FALSE(provider->IsOpen());
}

TEST_F(StreamingAnimationTest, AnimationsOfOneTextureSizeShareOneFrameTexture) {
    StreamingAnimation::HardPtr a =
        Make(FolderIndex("wide", Index(200, 100, "1.0", {{"f", 0, 0, 200, 100}})), "");
    StreamingAnimation::HardPtr b =
        Make(FolderIndex("flat", Index(250, 70, "1.0", {{"f", 0, 0, 250, 70}})), "");
    StreamingAnimation::HardPtr c =
        Make(FolderIndex("small", Index(50, 40, "1.0", {{"f", 0, 0, 50, 40}})), "");
    // Each side rounds up to a power of two: 200x100 and 250x70 both give 256x128, so a and b
    // share one texture, while 50x40 gives 64x64 and a texture of its own.
    ASSERT_NE(a->GetFramebuffer(), nullptr);
    ASSERT_NE(b->GetFramebuffer(), nullptr);
    ASSERT_NE(c->GetFramebuffer(), nullptr);

    Render::Texture* texture = a->GetFramebuffer()->GetTexture();
    EXPECT_EQ(b->GetFramebuffer()->GetTexture(), texture);
    EXPECT_NE(c->GetFramebuffer()->GetTexture(), texture);
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 128);
    EXPECT_EQ(c->GetFramebuffer()->GetTexture()->GetWidth(), 64);

    // Uploaded at once, blank, and its pixel copy kept for a player.
    EXPECT_TRUE(texture->WasUploaded());
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_FALSE(texture->ReleasesImageAfterUpload());
    ASSERT_TRUE(texture->image.data);
    EXPECT_EQ(texture->image.components, 4);
    const uint8_t* pixels = texture->image.data.get();
    // Every byte of the kept copy is zero, so the shared texture starts fully blank.
    EXPECT_TRUE(std::all_of(pixels, pixels + texture->image.PixelBytes(),
                            [](uint8_t v) { return v == 0; }));

    // Unloading one animation drops the pixel copy for every animation of that size.
    {
        testsupport::ReportRecorder rec;  // the frame files are absent
        // BeginUse comes first so the EndUse below balances a real use; the absent frame files
        // only produce reports.
        a->BeginUse(ResourceLoadMode::Sync);
    }
    a->EndUse(ResourceLoadMode::Sync);
    // b holds the same texture object as a, so its pixel copy is gone too, while c's texture of
    // another size keeps its copy.
    EXPECT_FALSE(b->GetFramebuffer()->GetTexture()->image.data);
    EXPECT_TRUE(c->GetFramebuffer()->GetTexture()->image.data);
}

TEST_F(StreamingAnimationTest, PlaybackValues) {
    const std::string path = FolderIndex("play", Index(8, 4, "2.0", SimpleFrames(100)));
    const int loop = Render::AnimationFlags::Loop;
    const int backward = Render::AnimationFlags::Backward;
    const int pingPong = Render::AnimationFlags::PingPong;
    // Frame time is 1 / fps / fpsFactor: the default 24 fps with this index's factor 2.0 gives
    // 1/48, and fps 10 gives 0.1 / 2 = 0.05.
    struct Case {
        const char* children;
        int flags;
        float frameTime;
        bool play;
        int first;
        int last;
        int current;
    };
    // Loop is on by default and loop=false clears it; forward=false or forward=no sets Backward
    // and starts at the last frame, 99 or 30; pingpong adds PingPong; play=false stops playback. A
    // first of 500 and a last of -1 fall back to the whole range 0 to 99, and a last of 200 is cut
    // to 99.
    const Case cases[] = {
        {"", loop, 1.0f / 24 / 2, true, 0, 99, 0},
        {"<playback/>", loop, 1.0f / 24 / 2, true, 0, 99, 0},
        {"<playback loop=\"false\" fps=\"10\"/>", 0, 0.1f / 2, true, 0, 99, 0},
        {"<playback forward=\"false\" pingpong=\"true\" play=\"false\"/>",
         backward | pingPong | loop, 1.0f / 24 / 2, false, 0, 99, 99},
        {"<frames first=\"500\" last=\"-1\"/>", loop, 1.0f / 24 / 2, true, 0, 99, 0},
        {"<frames first=\"20\" last=\"30\"/>", loop, 1.0f / 24 / 2, true, 20, 30, 20},
        {"<frames first=\"20\" last=\"30\"/><playback forward=\"no\"/>", loop | backward,
         1.0f / 24 / 2, true, 20, 30, 30},
        {"<frames first=\"20\" last=\"200\"/>", loop, 1.0f / 24 / 2, true, 20, 99, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        StreamingAnimation::HardPtr anim = Make(path, c.children);
        EXPECT_EQ(anim->GetFlags(), c.flags);
        EXPECT_FLOAT_EQ(anim->GetFrameTime(), c.frameTime);
        EXPECT_EQ(anim->IsPlaying(), c.play);
        // Direction is -1 exactly when Backward is set, otherwise 1.
        EXPECT_EQ(anim->GetDirection(), (c.flags & backward) != 0 ? -1 : 1);
        EXPECT_EQ(anim->GetFirstFrame(), c.first);
        EXPECT_EQ(anim->GetLastFrame(), c.last);
        EXPECT_EQ(anim->GetCurrentFrame(), c.current);
        // Every freshly built animation is dirty, whatever its settings.
        EXPECT_TRUE(anim->IsDirty());
    }
}

TEST_F(StreamingAnimationTest, ALastFrameBeforeTheFirstLeavesTheFirstAlone) {
    const std::string path = FolderIndex("inverted", Index(8, 4, "1.0", SimpleFrames(10)));
    // A last of 3 below a first of 7 is raised to 7, so the range holds one frame and both
    // directions start there.
    for (const char* playback : {"", "<playback forward=\"false\"/>"}) {
        StreamingAnimation::HardPtr anim =
            Make(path, std::string("<frames first=\"7\" last=\"3\"/>") + playback);
        EXPECT_EQ(anim->GetFirstFrame(), 7);
        EXPECT_EQ(anim->GetLastFrame(), 7);
        EXPECT_EQ(anim->GetCurrentFrame(), 7);
    }
}

TEST_F(StreamingAnimationTest, WithoutFramesNothingIsSelectedOrShown) {
    const std::string path = FolderIndex(
        "empty", "<Frames count=\"0\" frameWidth=\"8\" frameHeight=\"8\" fpsFactor=\"1\"/>");
    // With zero frames, the inverted range and backward playback still leave current frame 0, and
    // no texture size is derived, so there is no framebuffer.
    StreamingAnimation::HardPtr anim =
        Make(path, "<frames first=\"3\" last=\"1\"/><playback forward=\"false\"/>");
    ASSERT_NE(anim->GetProvider(), nullptr);
    EXPECT_EQ(anim->GetFrameCount(), 0);
    EXPECT_EQ(anim->GetTextureWidth(), 0);
    EXPECT_EQ(anim->GetTextureHeight(), 0);
    EXPECT_EQ(anim->GetInnerOffset(), IPoint(0, 0));
    EXPECT_EQ(anim->GetFramebuffer(), nullptr);
    EXPECT_EQ(anim->GetCurrentFrame(), 0);
    // An index without frames still opens and closes its provider along with the use.
    anim->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(anim->GetProvider()->IsOpen());
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(anim->GetProvider()->IsOpen());
}

TEST_F(StreamingAnimationTest, APathWithoutDataIsReportedAndTheAnimationStaysUsable) {
    testsupport::ReportRecorder rec;
    // Nothing is written under this path, so construction makes a single report and leaves the
    // animation without a provider.
    StreamingAnimation::HardPtr anim = Make(P("missing"), "<frames first=\"2\"/>");
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "false");
    EXPECT_EQ(anim->GetProvider(), nullptr);
    EXPECT_EQ(anim->GetFramebuffer(), nullptr);
    EXPECT_EQ(anim->GetFrameCount(), 0);
    // The memory count still covers the object itself.
    EXPECT_GE(anim->GetMemoryInUse(), int(sizeof(StreamingAnimation)));
    // Use still toggles the loaded state and adds no second report.
    anim->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(anim->IsLoaded());
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(anim->IsLoaded());
    EXPECT_EQ(rec.Count(), 1u);
}

TEST_F(StreamingAnimationTest, UnusableIndexesAreReportedAndGiveNoFrames) {
    struct Case {
        const char* name;
        std::string index;
        std::string message;  // empty: only the number of reports is checked
    };
    // Each index gives one report and a provider with zero frames: 5000 wide exceeds the 4096
    // limit; inner x values of -2,000,000,000 and 2,000,000,000 span 4,000,000,000, more than a
    // 32-bit int holds; a negative width is refused; and broken XML fails to parse.
    const Case cases[] = {
        {"huge", Index(5000, 4, "1.0", {{"a", 0, 0, 5000, 4}}),
         "Frames of '" + P("huge") +
             "' need a frame texture of 5000x4 pixels; at most 4096 a side are allowed"},
        {"spread", Index(8, 4, "1.0", {{"a", -2000000000, 0, 8, 4}, {"b", 2000000000, 0, 8, 4}}),
         ""},
        {"negative", Index(8, 4, "1.0", {{"a", 0, 0, -8, 4}}),
         "Negative frame size in '" + P("negative") + "'"},
        {"broken", "<Frames count=\"1\"><frame name=\"a\"</Frames>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FolderIndex(c.name, c.index);
        // The recorder is made after the index is written, so it counts only what construction
        // reports.
        testsupport::ReportRecorder rec;
        StreamingAnimation::HardPtr anim = Make(path, "");
        EXPECT_EQ(rec.Count(), 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(rec.Last().message, c.message);
        }
        ASSERT_NE(anim->GetProvider(), nullptr);
        EXPECT_EQ(anim->GetFrameCount(), 0);
        EXPECT_EQ(anim->GetTextureWidth(), 0);
        EXPECT_EQ(anim->GetFramebuffer(), nullptr);
    }
}

TEST_F(StreamingAnimationTest, AMalformedAtlasFrameListIsReportedAndGivesNoFrames) {
    const std::string list = "<Frames count=\"1\"><frame x=\"0\"";
    // The list is written as brokenlist.xml while the animation gets the path without the
    // extension.
    fixtures::WriteFile(P("brokenlist.xml"), fixtures::Bytes(list.begin(), list.end()));
    testsupport::ReportRecorder rec;
    StreamingAnimation::HardPtr anim = Make(P("brokenlist"), "");
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "expected >");  // the parser's own text
    // An unparsable list still yields a sheet provider, only with no frames.
    ASSERT_NE(dynamic_cast<Render::SheetDataProvider*>(anim->GetProvider()), nullptr);
    EXPECT_EQ(anim->GetFrameCount(), 0);
}

TEST_F(StreamingAnimationTest, AtlasFrameListIsFoundThroughTheVirtualFileSystem) {
    testsupport::TempDir base;
    // Adding the temporary folder as a base path lets the relative path sheets/boom resolve to
    // both the list and its PNG.
    IO::VirtualFileSystem::Instance().AddBasePath(base.Path());
    // No frame size on "Frames": the first frame gives it. Inner y from the top.
    base.Write("sheets/boom.xml",
               "<Frames count=\"2\">"
               "<frame x=\"0\" y=\"0\" width=\"6\" height=\"4\" innerX=\"1\" innerY=\"2\""
               " frameWidth=\"10\" frameHeight=\"8\"/>"
               "<frame x=\"6\" y=\"0\" width=\"8\" height=\"8\" innerX=\"0\" innerY=\"0\"/>"
               "</Frames>");
    fixtures::PngPicture picture;
    picture.width = 16;
    picture.height = 8;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    picture.rows = fixtures::Pattern(16, 8, 4);
    const fixtures::Bytes png = fixtures::EncodePng(picture);
    base.Write("sheets/boom.png", std::string(png.begin(), png.end()));

    StreamingAnimation::HardPtr anim = Make("sheets/boom", "");
    auto* provider = dynamic_cast<Render::SheetDataProvider*>(anim->GetProvider());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(anim->GetFrameCount(), 2);
    EXPECT_EQ(anim->GetFrameWidth(), 10);
    EXPECT_EQ(anim->GetFrameHeight(), 8);
    EXPECT_FLOAT_EQ(anim->GetFpsFactor(), 1.0f);
    // Turned inner y: 8 - 4 - 2 = 2 and 0.
    EXPECT_EQ(provider->GetFrameBox(0).innerY, 2);
    EXPECT_EQ(provider->GetFrameBox(1).innerY, 0);
    EXPECT_EQ(anim->GetInnerOffset(), IPoint(0, 0));
    // 8 + 1 - 0 and 8 + 2 - 0, to powers of two.
    EXPECT_EQ(anim->GetTextureWidth(), 16);
    EXPECT_EQ(anim->GetTextureHeight(), 16);
    // Atlas positions come from the x and y attributes as written, here the second frame at (6,0).
    EXPECT_EQ(provider->GetAtlasPosition(1), IPoint(6, 0));

    const int closedMemory = anim->GetMemoryInUse();
    anim->BeginUse(ResourceLoadMode::Sync);
    ASSERT_TRUE(provider->IsOpen());
    // Opening decodes the atlas PNG, and the memory count grows by exactly its decoded pixel
    // bytes, not the file size, then falls back when the use ends.
    const Render::Image atlas = provider->GetAtlas();
    EXPECT_EQ(atlas.width, 16);
    EXPECT_EQ(anim->GetMemoryInUse(), closedMemory + int(atlas.PixelBytes()));
    anim->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(provider->IsOpen());
    EXPECT_EQ(anim->GetMemoryInUse(), closedMemory);
}
