// Raster sprites: texture coordinates from regions, custom boxes, the nine-slice
// and cell grids in drawing and hit testing, both mask kinds, and the "RAST"
// symbols of both library versions, whole, corrupt and truncated.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Flash/QuadRecorder.h"
#include "Flash/SwlTestSymbols.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashRasterSprite.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/core/Render/FlashRender.h"
#include "Render/Texture.h"
#include "Support/LogRecorder.h"
#include "Utils/OpacityMask.h"

namespace swltest {
namespace {

using flashtest::QuadRecorder;
using flashtest::RecordedQuad;
using testsupport::LogRecorder;
using Sprite2 = CPrototype<FlashRasterSpriteHitMask2>;
using Sprite3 = CPrototype<FlashRasterSpriteHitMask3>;

// A texture entry as the library registry fills it for a width x height texture.
FlashTextureEntry RegistryEntry(Render::Texture* texture, float width, float height) {
    // The edges cover the whole texture: left 0 to right width, bottom 0 to top height.
    FlashTextureEntry entry;
    entry.texture = texture;
    entry.width = width;
    entry.height = height;
    entry.top = height;
    entry.left = 0.0f;
    entry.right = width;
    entry.bottom = 0.0f;
    return entry;
}

// Adopts CreateStandAloneObject's reference.
template <class T>
boost::intrusive_ptr<IGCRef> Hold(T* object) {
    // Passing false adopts the existing reference without adding one, so the object is released
    // when the returned pointer dies.
    return boost::intrusive_ptr<IGCRef>(GCRefOf(object), false);
}

// Counts the recorded warning lines that contain the given text.
int WarningsAbout(const std::string& part) {
    int count = 0;
    // Each matching line adds one, so two warnings in the same line count once.
    for (const std::string& line : LogRecorder::Instance().Take(Log::WARN)) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Builds a symbol with the "RAST" tag whose record is written in the given library version.
SwlSymbolSpec RasterSymbol(const std::string& name, const RasterRecordSpec& raster,
                           uint32_t version) {
    SwlSymbolSpec symbol;
    symbol.name = name;
    symbol.tag = "RAST";
    symbol.record = RasterSymbolRecord(raster, version);
    return symbol;
}

class RasterSpriteTest : public SwlTest {
protected:
    void SetUp() override {
        SwlTest::SetUp();
        // Drawing goes to the quad recorder, so the tests read quads instead of pixels.
        _render.setDevice(&_recorder);
    }

    // Draws the sprite as a container would: the renderer holds its own matrix.
    std::vector<RecordedQuad> Draw(IFlashDisplayObject* sprite) {
        // The recorder is cleared first, so each call returns only the quads of this draw.
        _recorder.quads.clear();
        _render.setMatrix(sprite->getMatrix());
        sprite->draw(_render);
        return _recorder.quads;
    }

    // Opens a library and gives its texture entries the registry's figures for a
    // 64 x 32 texture.
    boost::intrusive_ptr<ISwlLibrary> OpenWithTextures(const std::string& path) {
        // The library's texture entries are overwritten after opening, so every sprite it creates
        // points at _texture with 64 x 32 figures.
        boost::intrusive_ptr<ISwlLibrary> library = Open(path);
        for (FlashTextureEntry& entry : _textureEntries) {
            entry = RegistryEntry(&_texture, 64.0f, 32.0f);
        }
        return library;
    }

    // A stand-alone version-2 sprite of the rectangle showing the whole texture;
    // hold adopts its reference.
    Sprite2* TexturedSprite(boost::intrusive_ptr<IGCRef>& hold, float x0, float y0, float w,
                            float h) {
        // The stand-alone reference goes into hold; the sprite is dropped when the caller's hold
        // is.
        auto* sprite = CreateStandAloneObject<Sprite2>();
        hold = Hold(sprite);
        // setRect takes an origin followed by a width and a height: (10, 20, 40, 8) covers x 10 to
        // 50 and y 20 to 28.
        sprite->setRect(x0, y0, w, h);
        sprite->setTextureEntry(&_entry);
        sprite->setTexCoordsFromRegion(0.0f, 0.0f, 1.0f, 1.0f);
        return sprite;
    }

    Render::Texture _texture{4, 4, 0xff};
    FlashTextureEntry _entry = RegistryEntry(&_texture, 64.0f, 32.0f);
    QuadRecorder _recorder;
    FlashRender _render;
};

TEST_F(RasterSpriteTest, RecordsOfBothVersionsGiveGeometryTextureCoordinatesGridAndMemory) {
    RasterRecordSpec raster;
    // Grid kind 2 in the record gives kSlice9Grid, as the check on getGridMode below shows.
    raster.gridKind = 2;
    // The region is worked as x, y, width, height with y measured downward: u runs from 0.25 to
    // 0.25 + 0.5 = 0.75, and v runs from 1 − 0.5 = 0.5 down to 1 − 0.75 = 0.25.
    raster.region[0] = 0.25f;
    raster.region[1] = 0.5f;
    raster.region[2] = 0.5f;
    raster.region[3] = 0.25f;
    // The record holds two corners, which getRect gives back unchanged. This differs from setRect,
    // which takes a width and a height.
    raster.rect[0] = -5.0f;
    raster.rect[1] = 2.0f;
    raster.rect[2] = 15.0f;
    raster.rect[3] = 12.0f;
    raster.gridEnabled = 1;
    // Left and right cross (they meet at 0.5), top is clamped to 0.
    raster.grid[0] = 0.75f;
    raster.grid[1] = -3.0f;
    raster.grid[2] = 0.25f;
    raster.grid[3] = 0.5f;
    // This copy is taken before the version-2 mask size is set, so the version-3 record carries
    // only its run mask.
    RasterRecordSpec v3 = raster;
    // A mask 20 wide: row 0 has one run covering every column, and row 1 has no run.
    v3.mask = OpacityMaskBytes(20, {{{0, 19}}, {}});

    raster.maskWidth = 9;
    raster.maskHeight = 2;
    raster.mask = {0xff, 0xff, 0xff};  // (9 × 2 + 7) / 8 bytes

    for (uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        SwlFileSpec spec;
        spec.version = version;
        spec.textures = {"atlas.png"};
        spec.symbols = {RasterSymbol("r", version == 2 ? raster : v3, version)};
        Write("r.swl", spec);
        boost::intrusive_ptr<ISwlLibrary> library = OpenWithTextures("r.swl");
        ASSERT_NE(library, nullptr);
        IFlashDisplayObject* object = library->createObject("r");
        ASSERT_NE(object, nullptr);
        // Unlike Hold, this adds a reference of its own, which is released when the loop iteration
        // ends.
        boost::intrusive_ptr<IGCRef> hold(object);
        IFlashRasterSprite* sprite = object->asRasterSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTextureData(), &_texture);

        float u0, v0, u1, v1;
        sprite->getTexCoords(u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(u0, 0.25f);
        EXPECT_FLOAT_EQ(u1, 0.75f);
        EXPECT_FLOAT_EQ(v0, 0.5f);
        EXPECT_FLOAT_EQ(v1, 0.25f);
        float x1, y1, x2, y2;
        sprite->getRect(x1, y1, x2, y2);
        EXPECT_FLOAT_EQ(x1, -5.0f);
        EXPECT_FLOAT_EQ(y1, 2.0f);
        EXPECT_FLOAT_EQ(x2, 15.0f);
        EXPECT_FLOAT_EQ(y2, 12.0f);

        // The grid mode and grid values are read through the base class, reached by dynamic_cast.
        auto* base = dynamic_cast<FlashRasterSpriteBase*>(object);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->getGridMode(), FlashRasterSpriteBase::kSlice9Grid);
        float l, r, t, b;
        base->getSlice9Grid(l, r, t, b);
        EXPECT_FLOAT_EQ(l, 0.5f);
        EXPECT_FLOAT_EQ(r, 0.5f);
        EXPECT_FLOAT_EQ(t, 0.0f);
        EXPECT_FLOAT_EQ(b, 0.5f);
        // Expected memory is the mask's byte count plus a fixed amount that differs between the
        // two versions.
        EXPECT_EQ(library->getMemoryUsage(),
                  version == 2 ? 3 + 188 : static_cast<int>(v3.mask.size()) + 180);
    }
}

TEST_F(RasterSpriteTest, AVersionThreeTextureNumberOutsideTheListGivesNoTexture) {
    // The values are below the list, one past its single entry, and far beyond it.
    for (int16_t number : {-1, 1, 200}) {
        SCOPED_TRACE(number);
        RasterRecordSpec raster;
        raster.texture = number;
        SwlFileSpec spec;
        spec.textures = {"atlas.png"};
        spec.symbols = {RasterSymbol("r", raster, 3)};
        Write("n.swl", spec);
        boost::intrusive_ptr<ISwlLibrary> library = OpenWithTextures("n.swl");
        IFlashDisplayObject* object = library->createObject("r");
        ASSERT_NE(object, nullptr);
        boost::intrusive_ptr<IGCRef> hold(object);
        EXPECT_EQ(object->asRasterSprite()->getTextureData(), nullptr);
        // Without a texture the sprite draws no quad.
        EXPECT_TRUE(Draw(object).empty());
    }
}

TEST_F(RasterSpriteTest, CustomBoxesWorkFromTheFirstGeometryAndDoNotCompoundOnAClone) {
    boost::intrusive_ptr<IGCRef> hold;
    Sprite2* sprite = TexturedSprite(hold, 10.0f, 20.0f, 40.0f, 8.0f);

    float a, b, c, d;
    sprite->getCustomBox(a, b, c, d);
    // Until a box is set, it is the whole rectangle.
    EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({0.0f, 0.0f, 1.0f, 1.0f}));

    // The box is in fractions of the geometry: half the width turns 40 into 20 and the u span of 1
    // into 0.5.
    sprite->setCustomBox(0.0f, 0.0f, 0.5f, 1.0f);
    float x1, y1, x2, y2, u0, v0, u1, v1;
    sprite->getRect(x1, y1, x2, y2);
    sprite->getTexCoords(u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(x2 - x1, 20.0f);
    EXPECT_FLOAT_EQ(u1 - u0, 0.5f);

    // The copy is made after the first box has been set, so it inherits both the boxed geometry
    // and the first geometry.
    IFlashUnknown* copy = sprite->createInstance();
    boost::intrusive_ptr<IGCRef> holdCopy(copy->asDisplayObject());
    for (IFlashRasterSprite* s :
         {static_cast<IFlashRasterSprite*>(sprite), copy->asRasterSprite()}) {
        // The box applies to the first geometry, not to the boxed one. x runs from 10 + 0.5 · 40 =
        // 30 to 50, y from 20 + 0.25 · 8 = 22 to 28, and v from 1 − 0.25 = 0.75 to 0. Compounding
        // would instead have given x from 20 to 30.
        s->setCustomBox(0.5f, 0.25f, 1.0f, 1.0f);
        s->getRect(x1, y1, x2, y2);
        s->getTexCoords(u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(x1, 30.0f);
        EXPECT_FLOAT_EQ(x2, 50.0f);
        EXPECT_FLOAT_EQ(y1, 22.0f);
        EXPECT_FLOAT_EQ(y2, 28.0f);
        EXPECT_FLOAT_EQ(u0, 0.5f);
        EXPECT_FLOAT_EQ(u1, 1.0f);
        EXPECT_FLOAT_EQ(v0, 0.75f);
        EXPECT_FLOAT_EQ(v1, 0.0f);
        s->getCustomBox(a, b, c, d);
        EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({0.5f, 0.25f, 1.0f, 1.0f}));
    }
}

TEST_F(RasterSpriteTest, AQuadHasItsCornersInOrderThroughTheMatrixWithTheRendererColour) {
    boost::intrusive_ptr<IGCRef> hold;
    // The rectangle covers x 1 to 11 and y 2 to 6; the position then moves it to x 101 to 111 and
    // y 202 to 206.
    Sprite2* sprite = TexturedSprite(hold, 1.0f, 2.0f, 10.0f, 4.0f);
    sprite->setTexCoordsFromRegion(0.25f, 0.5f, 0.5f, 0.25f);
    sprite->setPosition(100.0f, 200.0f);
    _render.setColor(Color(10, 20, 30, 40));

    std::vector<RecordedQuad> quads = Draw(sprite);
    ASSERT_EQ(quads.size(), 1u);
    const RecordedQuad& q = quads[0];
    // The corners come in this order: top-left, bottom-left, bottom-right, top-right, with y
    // growing downward.
    const float expected[4][2] = {{101, 202}, {101, 206}, {111, 206}, {111, 202}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.corners[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q.corners[i].y, expected[i][1]) << i;
    }
    EXPECT_TRUE(q.color == Color(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(q.uv.xStart, 0.25f);
    EXPECT_FLOAT_EQ(q.uv.xEnd, 0.75f);
    EXPECT_FLOAT_EQ(q.uv.yStart, 0.5f);
    EXPECT_FLOAT_EQ(q.uv.yEnd, 0.25f);
    // The recorded texture is the texture's address.
    EXPECT_EQ(q.texture, reinterpret_cast<intptr_t>(&_texture));

    // A texture whose image failed to load (size 0) draws nothing.
    FlashTextureEntry failed = RegistryEntry(&_texture, 0.0f, 0.0f);
    sprite->setTextureEntry(&failed);
    sprite->setTexCoordsFromRegion(0.0f, 0.0f, 1.0f, 1.0f);
    float u0, v0, u1, v1;
    sprite->getTexCoords(u0, v0, u1, v1);
    // Even with a zero-sized entry, the texture coordinates stay finite.
    EXPECT_TRUE(std::isfinite(u0) && std::isfinite(v0) && std::isfinite(u1) && std::isfinite(v1));
    EXPECT_TRUE(Draw(sprite).empty());
}

TEST_F(RasterSpriteTest, NineSliceBordersKeepTheirSizeAndShrinkToMeetWhenTheyWouldOverlap) {
    boost::intrusive_ptr<IGCRef> hold;
    Sprite2* sprite = TexturedSprite(hold, 0.0f, 0.0f, 40.0f, 20.0f);
    sprite->setSlice9Grid(0.25f, 0.25f, 0.75f, 0.75f);

    // Scale 2: nine patches, row by row; the left column is w · 0.125 wide in
    // local units (10 on screen, the border's size at scale 1).
    sprite->setScale(2.0f, 2.0f);
    std::vector<RecordedQuad> quads = Draw(sprite);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].corners[2].x, 40.0f * 0.125f * 2.0f);
    EXPECT_FLOAT_EQ(quads[0].uv.xEnd, 0.25f);
    // The middle column spans the 80 screen units between the two 10-unit borders.
    EXPECT_FLOAT_EQ(quads[1].corners[0].x, 10.0f);
    EXPECT_FLOAT_EQ(quads[1].corners[2].x, 70.0f);
    EXPECT_FLOAT_EQ(quads[2].corners[0].x, 70.0f);
    EXPECT_FLOAT_EQ(quads[2].corners[2].x, 80.0f);
    EXPECT_FLOAT_EQ(quads[2].uv.xStart, 0.75f);
    EXPECT_FLOAT_EQ(quads[3].corners[0].y, 5.0f);  // the middle row starts at h · 0.125
    // The bottom row ends at 20 · 2 = 40.
    EXPECT_FLOAT_EQ(quads[8].corners[1].y, 40.0f);

    // Scale 0.4: the borders would overlap; they shrink to meet in the middle and
    // no middle column or row is drawn.
    sprite->setScale(0.4f, 0.4f);
    quads = Draw(sprite);
    ASSERT_EQ(quads.size(), 4u);
    // At scale 0.4 the sprite is 16 units wide, but two 10-unit borders would need 20. Each border
    // therefore shrinks by 16 / 20 = 0.8 to 8 units, and their texture spans shrink by the same
    // factor, giving 0.8 · 0.25 = 0.2.
    EXPECT_NEAR(quads[0].corners[2].x, 20.0f * 0.4f, 1e-4f);
    EXPECT_NEAR(quads[1].corners[0].x, 20.0f * 0.4f, 1e-4f);
    EXPECT_NEAR(quads[1].corners[2].x, 40.0f * 0.4f, 1e-4f);
    EXPECT_NEAR(quads[0].uv.xEnd, 0.8f * 0.25f, 1e-6f);
    EXPECT_NEAR(quads[1].uv.xStart, 1.0f - 0.8f * 0.25f, 1e-6f);

    // A scale of (nearly) zero draws nothing.
    sprite->setScale(0.0f, 1.0f);
    // A zero horizontal scale alone is enough to draw nothing.
    EXPECT_TRUE(Draw(sprite).empty());
}

TEST_F(RasterSpriteTest, CellGridsDrawColumnByColumnAndNothingForCountsOfZero) {
    boost::intrusive_ptr<IGCRef> hold;
    Sprite2* sprite = TexturedSprite(hold, 0.0f, 0.0f, 30.0f, 20.0f);
    // Three columns and two rows over 30 x 20 give cells of 10 x 10 units.
    sprite->setGridMode2(3, 2);
    std::vector<RecordedQuad> quads = Draw(sprite);
    ASSERT_EQ(quads.size(), 6u);
    // Cell (1, 1): the fourth quad.
    EXPECT_FLOAT_EQ(quads[3].corners[0].x, 10.0f);
    EXPECT_FLOAT_EQ(quads[3].corners[0].y, 10.0f);
    EXPECT_FLOAT_EQ(quads[3].corners[2].x, 20.0f);
    EXPECT_FLOAT_EQ(quads[3].corners[2].y, 20.0f);
    EXPECT_NEAR(quads[3].uv.xStart, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(quads[3].uv.yStart, 0.5f, 1e-6f);  // v runs from 1 at the top to 0

    // A zero or negative count in either direction draws nothing.
    for (auto counts :
         {std::pair<int, int>(0, 2), std::pair<int, int>(3, 0), std::pair<int, int>(-1, 2)}) {
        sprite->setGridMode2(counts.first, counts.second);
        EXPECT_TRUE(Draw(sprite).empty());
    }
}

// A custom draw operation that can veto the drawing.
class VetoDrawOperation : public CGCRef<IFlashCustomDrawOperation> {
public:
    // This is the answer beforeDraw gives, and false vetoes the drawing.
    bool allow = false;
    // Counts the afterDraw calls, which reveals whether the bracket was closed.
    int after = 0;
    bool beforeDraw(IFlashDisplayObject*, FlashRender&) override { return allow; }
    void afterDraw(IFlashDisplayObject*, FlashRender&) override { ++after; }
    void markChildren() override {}
};

TEST_F(RasterSpriteTest, TheCustomDrawOperationBracketsAndCanVetoTheDrawing) {
    boost::intrusive_ptr<IGCRef> hold;
    Sprite2* sprite = TexturedSprite(hold, 0.0f, 0.0f, 4.0f, 4.0f);
    auto* operation = new VetoDrawOperation();
    // Registration gives the collector the operation's only reference, as it does for display
    // objects.
    FlashMarkSweep::registerObject(operation);
    sprite->setCustomDrawOperation(operation);
    // A vetoed draw records no quad and makes no afterDraw call.
    EXPECT_TRUE(Draw(sprite).empty());
    EXPECT_EQ(operation->after, 0);
    operation->allow = true;
    // An allowed draw records one quad and then one afterDraw call.
    EXPECT_EQ(Draw(sprite).size(), 1u);
    EXPECT_EQ(operation->after, 1);
}

// Hit tests, each with its sprite.
struct HitCase {
    const char* what;
    float x, y;
    bool hit;
};

// Runs each case with a null third argument and labels any failure with the case text.
void ExpectHits(IFlashDisplayObject* sprite, std::initializer_list<HitCase> cases) {
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sprite->hitTest(c.x, c.y, nullptr), c.hit);
    }
}

// Wraps the bytes in the shared, read-only form that the version-2 setMask takes.
std::shared_ptr<const std::vector<uint8_t>> Bits(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

TEST_F(RasterSpriteTest, HitTestsFollowTheMaskCellsOfEveryKind) {
    // Version 2: 4 x 2 cells over a 4 x 2 rectangle, cells (0, 0), (3, 0) and
    // (1, 1) set: bits 0, 3 and 5.
    auto* v2 = CreateStandAloneObject<Sprite2>();
    boost::intrusive_ptr<IGCRef> hold2 = Hold(v2);
    v2->setRect(0.0f, 0.0f, 4.0f, 2.0f);
    // Bits are counted row by row, four per row here, so bit 5 is row 1, column 1.
    v2->setMask(Bits({0x29}), 4, 2);
    ExpectHits(v2, {{"cell 0,0", 0.5f, 0.5f, true},
                    {"cell 1,0 clear", 1.5f, 0.5f, false},
                    {"cell 3,0", 3.5f, 0.5f, true},
                    {"right edge cut to the last column", 4.0f, 0.5f, true},
                    {"cell 1,1", 1.5f, 1.5f, true},
                    {"bottom edge cut to the last row", 1.5f, 2.0f, true},
                    {"left of the rectangle", -0.01f, 0.5f, false},
                    {"right of the rectangle", 4.01f, 0.5f, false}});

    // Version 3: runs of an 8 x 4 opacity mask over a rectangle at (10, 20).
    auto* v3 = CreateStandAloneObject<Sprite3>();
    boost::intrusive_ptr<IGCRef> hold3 = Hold(v3);
    // The 8 x 4 mask over an 8 x 4 rectangle gives one cell per unit, offset by (10, 20).
    v3->setRect(10.0f, 20.0f, 8.0f, 4.0f);
    v3->setMask(std::make_shared<utils::OpacityMask>(
        OpacityMaskBytes(8, {{{0, 1}}, {}, {{4, 7}}, {{0, 7}}})));
    ExpectHits(v3, {{"run of row 0", 10.5f, 20.5f, true},
                    {"outside the run of row 0", 13.0f, 20.5f, false},
                    {"row 1 has no run", 12.0f, 21.5f, false},
                    {"run of row 2", 15.0f, 22.5f, true},
                    {"bottom edge", 12.0f, 24.0f, true}});

    // No mask data: hit everywhere in the rectangle.
    auto* bare = CreateStandAloneObject<Sprite2>();
    boost::intrusive_ptr<IGCRef> holdBare = Hold(bare);
    bare->setRect(0.0f, 0.0f, 4.0f, 2.0f);
    ExpectHits(bare, {{"inside", 2.0f, 1.0f, true}, {"outside", 2.0f, 2.5f, false}});

    // Less than one unit wide (mask resolution 0): the rectangle decides.
    auto* narrow = CreateStandAloneObject<Sprite3>();
    boost::intrusive_ptr<IGCRef> holdNarrow = Hold(narrow);
    // A rectangle half a unit wide has a mask resolution of 0, so the rectangle alone decides the
    // hit.
    narrow->setRect(0.0f, 0.0f, 0.5f, 4.0f);
    narrow->setMask(std::make_shared<utils::OpacityMask>(OpacityMaskBytes(1, {{}, {}})));
    ExpectHits(narrow, {{"inside", 0.25f, 1.0f, true}, {"outside", 0.75f, 1.0f, false}});

    // Transparent sprites and cell grids catch nothing.
    bare->setGridMode2(2, 2);
    ExpectHits(bare, {{"cell grid", 2.0f, 1.0f, false}});
    // A transparent sprite misses even on a set cell.
    v2->setHitTestTransparent(true);
    ExpectHits(v2, {{"transparent", 0.5f, 0.5f, false}});
}

TEST_F(RasterSpriteTest, NineSliceHitTestsMapBordersOneToOneAndStretchTheMiddle) {
    // 8 x 1 cells over an 8 x 1 rectangle, borders of 2 cells, cells 1, 4 and 7 set.
    auto* sprite = CreateStandAloneObject<Sprite2>();
    boost::intrusive_ptr<IGCRef> hold = Hold(sprite);
    sprite->setRect(0.0f, 0.0f, 8.0f, 1.0f);
    sprite->setMask(Bits({0x92}), 8, 1);
    sprite->setSlice9Grid(0.25f, 0.0f, 0.75f, 1.0f);
    // Scaling only horizontally makes the screen width 16. The two borders keep 2 units each, and
    // the 12 units between them cover the 4 middle cells.
    sprite->setScale(2.0f, 1.0f);
    // Local x · 2 is the on-screen x: 1 → cell 1; 8 → 2 + 4 · 6 / 12 = cell 4;
    // 15 → 15 - 14 + 6 = cell 7; 4 → 2 + 4 · 2 / 12 = cell 2.
    ExpectHits(sprite, {{"left border", 0.5f, 0.5f, true},
                        {"stretched middle", 4.0f, 0.5f, true},
                        {"right border", 7.5f, 0.5f, true},
                        {"clear middle cell", 2.0f, 0.5f, false}});

    // A middle band narrower than one unit maps to its first cell (2 here), never
    // dividing by zero.
    sprite->setMask(Bits({0x04}), 8, 1);
    sprite->setSlice9Grid(0.25f, 0.0f, 0.75f, 1.0f);
    sprite->setRect(0.0f, 0.0f, 4.0f, 1.0f);
    sprite->setMask(Bits({0x04}), 4, 1);
    sprite->setSlice9Grid(0.5f, 0.0f, 0.5f, 1.0f);
    sprite->setScale(1.2f, 1.0f);
    // Local x 2.1 is 2.52 on screen, past the 2-unit left border and inside a middle band only 0.8
    // wide, so it maps to cell 2, whose bit is set in 0x04.
    ExpectHits(sprite, {{"empty middle band", 2.1f, 0.5f, true}});
}

TEST_F(RasterSpriteTest, BoundsAreTheRectangleOrItsCornersInTheTargetSpace) {
    auto* parent = CreateStandAloneObject<CPrototype<FlashSprite>>();
    boost::intrusive_ptr<IGCRef> holdParent = Hold(parent);
    auto* sprite = CreateStandAloneObject<Sprite2>();
    boost::intrusive_ptr<IGCRef> hold = Hold(sprite);
    // A width of 3 and a height of 4 from (1, 2) give local bounds from (1, 2) to (4, 6).
    sprite->setRect(1.0f, 2.0f, 3.0f, 4.0f);
    parent->addChild(sprite);
    sprite->setPosition(10.0f, 20.0f);
    sprite->setRotation(static_cast<float>(M_PI / 2));
    float x1, y1, x2, y2;
    // With no target space, the bounds are the rectangle itself in the sprite's own space,
    // unaffected by the position and rotation.
    ASSERT_TRUE(sprite->getBounds(x1, y1, x2, y2, nullptr));
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({1, 2, 4, 6}));
    ASSERT_TRUE(sprite->getBounds(x1, y1, x2, y2, parent));
    EXPECT_NEAR(x1, 4.0f, 1e-4f);  // x' = 10 - y
    EXPECT_NEAR(x2, 8.0f, 1e-4f);
    EXPECT_NEAR(y1, 21.0f, 1e-4f);  // y' = 20 + x
    EXPECT_NEAR(y2, 24.0f, 1e-4f);
}

// A version-2 and a version-3 sprite with masks and grids, in a library of the
// version.
SwlFileSpec RasterLibrary(uint32_t version) {
    SwlFileSpec spec;
    spec.version = version;
    spec.textures = {"atlas.png"};
    RasterRecordSpec raster;
    raster.gridKind = 2;
    raster.gridEnabled = 1;
    raster.grid[0] = 0.25f;
    raster.grid[2] = 0.75f;
    if (version == 2) {
        raster.maskWidth = 5;
        raster.maskHeight = 3;
        // A 5 x 3 mask has 15 bits, which fit in these two bytes.
        raster.mask = {0x5a, 0xa5};
    } else {
        // A mask 10 wide: row 0 has runs 0–3 and 6–9, and row 1 has a single run at column 2.
        raster.mask = OpacityMaskBytes(10, {{{0, 3}, {6, 9}}, {{2, 2}}});
    }
    // A symbol with a default record and no mask, which has to load from the same cut files.
    RasterRecordSpec plain;
    spec.symbols = {RasterSymbol("masked", raster, version), RasterSymbol("plain", plain, version)};
    return spec;
}

TEST_F(RasterSpriteTest, MasksThatDoNotFitTheirRecordAreDroppedWithAWarning) {
    struct Corrupt {
        const char* what;
        uint32_t version;
        RasterRecordSpec raster;
    };
    RasterRecordSpec bigV2;
    bigV2.maskWidth = 100;
    bigV2.maskHeight = 100;
    bigV2.mask = {0x00, 0x00};  // 1250 bytes are needed
    RasterRecordSpec longV3;
    // The declared length is larger than the bytes that follow it.
    longV3.maskLength = 4000;
    longV3.mask = OpacityMaskBytes(10, {{{0, 9}}});
    RasterRecordSpec rowsV3;
    rowsV3.mask = OpacityMaskBytes(10, {{{0, 9}}});
    rowsV3.mask[2] = 9;  // nine rows in the bytes of one
    RasterRecordSpec runsV3;
    runsV3.mask = OpacityMaskBytes(10, {{{0, 9}}});
    runsV3.mask[4] = 200;  // 200 runs in the bytes of one
    RasterRecordSpec emptyV3;
    // An opacity mask with no rows at all.
    emptyV3.mask = OpacityMaskBytes(10, {});
    const Corrupt cases[] = {{"version-2 mask beyond the symbol", 2, bigV2},
                             {"version-3 length beyond the symbol", 3, longV3},
                             {"row count beyond the bytes", 3, rowsV3},
                             {"run count beyond the bytes", 3, runsV3},
                             {"no rows", 3, emptyV3}};
    for (const Corrupt& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case, so the warning count covers only that case's load.
        LogRecorder::Instance().Clear();
        SwlFileSpec spec;
        spec.version = c.version;
        spec.textures = {"atlas.png"};
        spec.symbols = {RasterSymbol("r", c.raster, c.version)};
        Write("bad.swl", spec);
        boost::intrusive_ptr<ISwlLibrary> library = OpenWithTextures("bad.swl");
        ASSERT_NE(library, nullptr);
        IFlashDisplayObject* object = library->createObject("r");
        ASSERT_NE(object, nullptr);
        boost::intrusive_ptr<IGCRef> hold(object);
        // Each corrupt mask gives exactly one warning, and the object is still created.
        EXPECT_EQ(WarningsAbout("hit mask"), 1);
        // Without a mask the whole rectangle is hit.
        EXPECT_TRUE(object->hitTest(5.0f, 5.0f, nullptr));
    }
    LogRecorder::Instance().Clear();
}

TEST_F(RasterSpriteTest, RasterLibrariesTruncatedAtEveryByteNeverReadPastTheirData) {
    for (uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> whole = WriteSwl(RasterLibrary(version));
        // n runs up to the full size, so every prefix from empty to complete is tried.
        for (size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE(n);
            Write("cut.swl", std::vector<uint8_t>(whole.begin(), whole.begin() + n));
            boost::intrusive_ptr<ISwlLibrary> library = OpenWithTextures("cut.swl");
            // Opening may refuse a cut file, and then there is nothing more to exercise for that
            // prefix.
            if (library == nullptr) {
                continue;
            }
            for (const char* name : {"masked", "plain"}) {
                IFlashDisplayObject* object = library->createObject(name);
                // This adds a reference when the object exists; a null result is simply held as
                // null.
                boost::intrusive_ptr<IGCRef> made(object);
                if (object != nullptr) {
                    // These hit tests and the draw have no expected results; they exercise reading
                    // whatever part of the cut data was accepted.
                    for (float x : {0.0f, 2.5f, 5.0f, 10.0f}) {
                        object->hitTest(x, x, nullptr);
                    }
                    Draw(object);
                }
            }
            // Only the uncut file has to give the masked symbol.
            if (n == whole.size()) {
                boost::intrusive_ptr<IGCRef> complete(library->createObject("masked"));
                EXPECT_NE(complete, nullptr);
            }
        }
    }
    // Warnings left by the cut files are cleared so that they do not reach later tests.
    LogRecorder::Instance().Clear();
}

}  // namespace
}  // namespace swltest
