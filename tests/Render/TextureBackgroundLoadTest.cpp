// A texture drawn, laid out and hit-tested while its background load runs. The
// worker is held inside the decoding step, at a file it opens (served by a file
// system of the test's own), so the overlap does not depend on timing.
// Until the main thread takes the load, the readers that do not wait for it (the
// size, the hit test) see the texture as it was when the load began: the size read
// from the image information, no mask. They run again after the worker is let go and
// before anything waits for the load, where ThreadSanitizer finds any write of the
// worker's they meet, in whichever order the two happen. Drawing waits for the load,
// as binding does, and so draws the decoded size also where none was known before.
#include <gtest/gtest.h>

#include <png.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ResourceFactory.h"
#include "IO/FileSystem.h"
#include "IO/MemoryStream.h"
#include "IO/VirtualFileSystem.h"
#include "ImageFixtures.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Support/DrawFixture.h"
#include "Support/Wait.h"

using Render::Texture;

namespace {

// Files in memory; a reader that opens the held file waits there until Release.
class HeldFileSystem : public IO::FileSystem {
public:
    HeldFileSystem() : IO::FileSystem("held") {}

    void Put(const std::string& path, const fixtures::Bytes& bytes) {
        std::lock_guard<std::mutex> lock(_mutex);
        _files[path] = bytes;
    }
    void Hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = path;
        _reached = false;
        _open = false;
    }
    // Whether a reader came to the held file before a generous deadline.
    bool WaitForReader() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::duration<double>(testsupport::kPatienceSeconds),
                                 [this] { return _reached; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _changed.notify_all();
    }

    bool FileExists(const std::string& path) override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _files.count(path) != 0;
    }
    void FindFiles(const std::string&, std::vector<std::string>&) override {}
    int64_t GetLastWriteTime(const std::string&) override { return -1; }
    IO::StreamPtr OpenRead(const std::string& path) override {
        std::unique_lock<std::mutex> lock(_mutex);
        const auto it = _files.find(path);
        if (it == _files.end()) {
            return nullptr;
        }
        if (path == _held) {
            _reached = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
        }
        IO::MemoryStream* stream = new IO::MemoryStream(uint32_t(it->second.size()));
        stream->Write(it->second.data(), uint32_t(it->second.size()));
        stream->Seek(0, SEEK_SET);
        return stream;
    }
    IO::StreamPtr OpenWrite(const std::string&) override { return nullptr; }
    IO::StreamPtr OpenUpdate(const std::string&) override { return nullptr; }
    bool RemoveFile(const std::string&) override { return false; }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::string, fixtures::Bytes> _files;
    std::string _held;
    bool _reached = false;
    bool _open = true;
};

// Lets a held reader go however the test ends, so that no worker stays blocked.
struct ReleaseAtEnd {
    HeldFileSystem& files;
    ~ReleaseAtEnd() { files.Release(); }
};

// 4 x 2, rows from the top: clear, opaque, opaque, clear; opaque, then clear. The
// red channel counts the columns.
fixtures::Bytes Picture() {
    fixtures::PngPicture picture;
    picture.width = 4;
    picture.height = 2;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    const uint8_t alpha[8] = {0, 255, 255, 0, 255, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        picture.rows.insert(picture.rows.end(), {uint8_t(i % 4 * 10), 100, 200, alpha[i]});
    }
    return fixtures::EncodePng(picture);
}

// The picture's opacity as a mask file: rows from the bottom, runs of opaque columns.
const fixtures::Bytes kMaskFile = {'M', 'A', 'S', 'K', 4, 0, 2, 0, 1, 0,
                                   0,   0,   0,   0,   1, 0, 1, 0, 2, 0};

// What the readers that do not wait for a load see of the 4 x 2 texture.
struct Seen {
    int width;
    int height;
    // Column 1 of the bottom row, clear in the picture.
    bool transparentAtClearTexel;
};

class TextureBackgroundLoadTest : public testsupport::DrawingTest {
protected:
    static void SetUpTestSuite() {
        _files = new HeldFileSystem();
        IO::VirtualFileSystem::Instance().Mount(_files);
        AsyncWorkingQueue::Instance().Start(0);
    }

    // The texture element's texture: its size is read from the file's header now.
    Texture::HardPtr FromXml(const std::string& xml) {
        _text.assign(xml.begin(), xml.end());
        _text.push_back('\0');
        _doc.clear();
        _doc.parse<0>(_text.data());
        Xml::Element* section = _doc.first_node("Resources")->first_node();
        return Texture::HardPtr(Texture::CreateFromXml(section->first_node()));
    }

    // Begins the texture's use in the background load mode and waits until its worker
    // is held at the file.
    static void StartHeldLoad(Texture& tex, const std::string& file) {
        _files->Hold(file);
        tex.BeginUse(ResourceLoadMode::Async);
        ASSERT_TRUE(_files->WaitForReader());
        EXPECT_TRUE(tex.IsLoading());
        EXPECT_FALSE(tex.IsLoaded());
    }

    static void ExpectSeen(Texture& tex, const Seen& seen) {
        EXPECT_EQ(tex.GetWidth(), seen.width);
        EXPECT_EQ(tex.GetHeight(), seen.height);
        EXPECT_EQ(tex.IsTransparentAt(1, 0), seen.transparentAtClearTexel);
        EXPECT_EQ(tex.HitTest(1, 0), !seen.transparentAtClearTexel);
        EXPECT_TRUE(tex.IsTransparentAt(5, 0));
    }

    // The loaded texture: its mask answers the hit test.
    static void ExpectMaskAnswers(Texture& tex) {
        EXPECT_TRUE(tex.IsTransparentAt(1, 0));
        EXPECT_FALSE(tex.HitTest(1, 0));
        EXPECT_FALSE(tex.IsTransparentAt(0, 0));
        EXPECT_FALSE(tex.IsTransparentAt(2, 1));
    }

    // The picture's texels drawn one to a pixel with its lower-left corner at (x, y).
    static void ExpectDrawnAt(int x, int y) {
        SCOPED_TRACE(testing::Message() << "drawn at " << x << "," << y);
        ExpectRgb(x, y, 0, 100, 200);
        ExpectRgb(x + 1, y, 0, 0, 0);
        ExpectRgb(x + 1, y + 1, 10, 100, 200);
        ExpectRgb(x + 2, y + 1, 20, 100, 200);
        ExpectRgb(x + 3, y + 1, 0, 0, 0);
        ExpectRgb(x + 4, y, 0, 0, 0);
        ExpectRgb(x, y + 2, 0, 0, 0);
    }

    void Finish(Texture& tex) {
        Device().BindTexture(nullptr, 0, 0);
        tex.EndUse(ResourceLoadMode::Sync);
    }

    static HeldFileSystem* _files;
    std::vector<char> _text;
    rapidxml::xml_document<> _doc;
};

HeldFileSystem* TextureBackgroundLoadTest::_files = nullptr;

TEST_F(TextureBackgroundLoadTest, ReadersSeeTheTextureAsBeforeTheLoadUntilItIsTaken) {
    _files->Put("held/ring.png", Picture());
    const Texture::HardPtr tex = FromXml(
        "<Resources><S basePath='held'><texture id='ring' path='ring.png' alphaLimit='128' "
        "filter='NEAREST'/></S></Resources>");
    ASSERT_TRUE(tex);
    ReleaseAtEnd releaseAtEnd{*_files};
    // Held where the worker opens the image, before it has decoded anything.
    ASSERT_NO_FATAL_FAILURE(StartHeldLoad(*tex, "held/ring.png"));
    // The size from the file's header, and no mask yet: the whole rectangle counts.
    const Seen beforeTheLoad{4, 2, false};
    {
        SCOPED_TRACE("while the worker decodes");
        ExpectSeen(*tex, beforeTheLoad);
    }
    _files->Release();
    {
        SCOPED_TRACE("once the worker is let go, before anything waits for the load");
        ExpectSeen(*tex, beforeTheLoad);
    }
    tex->Draw(8, 8);
    EXPECT_TRUE(tex->IsLoaded());
    ExpectDrawnAt(8, 8);
    ExpectMaskAnswers(*tex);
    Finish(*tex);
}

TEST_F(TextureBackgroundLoadTest, DrawingWaitsForTheLoadOfATextureOfUnknownSize) {
    _files->Put("held/plain.png", Picture());
    _files->Put("held/plain.mask", kMaskFile);
    struct Case {
        const char* drawing;
        std::function<void(Texture&)> draw;
        bool drawsAt8;
    } cases[] = {
        {"Draw at a point", [](Texture& tex) { tex.Draw(8, 8); }, true},
        {"sprite batch",
         [](Texture& tex) {
             Render::SpriteBatch batch;
             batch.Begin(Render::SpriteSortMode::InOrder);
             tex.AddToBatch(batch, FPoint(8.0f, 8.0f));
             batch.End();
         },
         true},
        {"vertex list",
         [](Texture& tex) {
             std::vector<Render::Vertex> quad;
             tex.AddVertices(quad, 0.0f, Color(255, 255, 255, 255));
             ASSERT_EQ(quad.size(), 4u);
             EXPECT_FLOAT_EQ(quad[2].x, 4.0f);
             EXPECT_FLOAT_EQ(quad[2].y, 2.0f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        Background(Color(0, 0, 0, 255));
        // Made without image information: no size until the image is decoded.
        const Texture::HardPtr tex(resourceFactory->CreateTexture("held/plain.png"));
        tex->textureID = "plain";
        tex->alphaLimit = 128;
        tex->SetFilter(Render::TextureFilter::Nearest);
        ReleaseAtEnd releaseAtEnd{*_files};
        // Held where the worker reads the mask file, with the image decoded.
        ASSERT_NO_FATAL_FAILURE(StartHeldLoad(*tex, "held/plain.mask"));
        ExpectSeen(*tex, Seen{0, 0, true});
        _files->Release();
        c.draw(*tex);
        EXPECT_TRUE(tex->IsLoaded());
        EXPECT_EQ(tex->GetWidth(), 4);
        if (c.drawsAt8) {
            ExpectDrawnAt(8, 8);
        }
        ExpectMaskAnswers(*tex);
        Finish(*tex);
    }
}

}  // namespace
