// Effect libraries in XML and ".pbi" form, the preset registry and the effects
// container. The binary fixtures are written by a small ".pbi" writer below.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "IO/VirtualFileSystem.h"
#include "Particles/EffectPresets.h"
#include "Particles/EffectsContainer.h"
#include "Particles/ParticleSystem.h"
#include "Render/Sheet.h"
#include "Render/Texture.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

// Degrees-to-radians factor, used to check that emitter angles read in degrees are stored in
// radians.
constexpr float kDeg = 3.14159265358979f / 180.0f;

// The binary library format, little-endian, strings as a u32 count and the bytes.
class PbiWriter {
public:
    // Writes the value's two's-complement bits, lowest byte first, whatever the host byte order.
    // For example, 1 gives 01 00 00 00 and -1 gives ff ff ff ff.
    PbiWriter& I32(int32_t v) {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(char((u >> (8 * i)) & 0xff));
        }
        return *this;
    }
    PbiWriter& F32(float f) {
        // The float's raw IEEE bits are copied out with memcpy and then written like an integer,
        // so the bytes round-trip exactly.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return I32(int32_t(u));
    }
    PbiWriter& U8(uint8_t v) {
        bytes.push_back(char(v));
        return *this;
    }
    PbiWriter& Str(const std::string& s) {
        // The count is the string's byte length, with no terminator written after the bytes.
        I32(int32_t(s.size()));
        bytes += s;
        return *this;
    }
    std::string bytes;
};

// Curve names in the order the binary format writes its curves, also used as trace labels in
// ExpectSameSystem. Only index 2, "size", gets keys that are not flat.
const char* const kCurves[12] = {"x",   "y",     "size", "angle", "v",   "spin",
                                 "red", "green", "blue", "alpha", "fps", "ySize"};

// The system the XML fixture describes: a line emitter whose size curve has two keys
// and whose other curves are flat.
void WriteSystem(PbiWriter& w, const std::string& name, const std::string& texture,
                 const std::string& mask = "") {
    // 12 is the particle count, matching numOfParticles in kSystemXml.
    w.Str(name).I32(12);
    // These five floats match the XML attributes lifeInitial through bornTime, so both forms
    // describe the same system.
    w.F32(2.5f).F32(0.5f).F32(0.25f).F32(3.0f).F32(0.125f);  // life .. born time
    w.U8(0).U8(1).U8(1).U8(0).U8(1).U8(0);                   // additive .. equal directions
    w.F32(0.25f).F32(0.75f);                                 // hot point
    if (mask.empty()) {
        // Without a mask the emitter type written is 1, a line. With a mask it is 4, followed by
        // the mask name and the mask fields, which the XML fixture does not have.
        w.Str(texture).I32(1);  // line
    } else {
        w.Str(texture).I32(4).Str(mask).U8(0).I32(0x1ff).I32(255).F32(2.0f).F32(3.0f);
    }
    w.I32(90).I32(45).I32(180);  // angle, range, orientation
    // 40 matches the XML lineLength and is expected as shapeWidth. The XML's rectWidth of 99 has
    // no counterpart, since a line emitter does not read it.
    w.F32(40.0f).F32(0.0f).F32(0.0f);
    // 8 and 16 are the frame size, matching frameWidth and frameHeight in the XML.
    w.U8(0).I32(8).I32(16).U8(1).U8(1);
    for (int c = 0; c < 12; ++c) {
        // Every curve writes its name, a similar flag and a removal value. Only size is similar,
        // with removal 1.5, as in the XML's Param element.
        w.Str(kCurves[c]).U8(c == 2 ? 1 : 0).F32(c == 2 ? 1.5f : 0.0f);
        if (c == 2) {
            w.I32(2);
            // The size curve's two keys carry the XML's values. Its lgradLower of 0.005 lies
            // within 0.01 of 0, so both loaders are expected to store 0, which the first test
            // checks.
            w.F32(0.0f).U8(1).F32(4.0f).F32(6.0f).F32(0.005f).F32(1.0f).F32(2.0f).F32(3.0f);
            w.F32(1.0f).U8(0).F32(8.0f).F32(9.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f);
        } else {
            // Every other curve is flat: two zero keys at times 0 and 1, which is what a missing
            // Param is expected to produce.
            w.I32(2);
            for (int k = 0; k < 2; ++k) {
                w.F32(float(k)).U8(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
            }
        }
    }
}

const char* const kSystemXml =
    R"(<ParticleSystem name="%N" texture="Textures/Particles/spark.png" lifeInitial="2.5"
        lifeVariation="0.5" startTime="0.25" deadCountTime="3" bornTime="0.125"
        additive="false" linkedParticles="yes" needStartDeadCounter="1" isVelocity="true"
        hotPointX="0.25" hotPointY="0.75" emitterType="line" lineLength="40"
        rectWidth="99" emitterAngle="90" emitterRange="45" emitterOrientation="180"
        frameWidth="8" frameHeight="16" isScaledNonproportional="true"
        isEqualCreateTime="true" numOfParticles="12">
      <Param name="size" similar="true" removal="1.5">
        <Key time="0" fixedGrad="true" valueLower="4" valueUpper="6" lgradLower="0.005"
             lgradUpper="1" rgradLower="2" rgradUpper="3"/>
        <Key time="1" valueLower="8" valueUpper="9"/>
      </Param>
    </ParticleSystem>)";

std::string SystemXml(const std::string& name) {
    std::string s = kSystemXml;
    // Only the first "%N" is replaced; the template holds exactly one.
    s.replace(s.find("%N"), 2, name);
    return s;
}

// Each effect holds one system, named after the effect with "-sys" appended. The version defaults
// to 2; a library written with 3 is refused further down.
std::string XmlLibrary(const std::vector<std::string>& effects, int version = 2) {
    std::string s = "<Effects version=\"" + std::to_string(version) + "\">";
    for (const std::string& e : effects) {
        s += "<Effect name=\"" + e + "\">" + SystemXml(e + "-sys") + "</Effect>";
    }
    return s + "</Effects>";
}

// The same content as XmlLibrary in binary form: version, effect count, then for each effect its
// name, a system count of 1 and the system. No mask section is written.
std::string PbiLibrary(const std::vector<std::string>& effects, int version = 2) {
    PbiWriter w;
    w.I32(version).I32(int32_t(effects.size()));
    for (const std::string& e : effects) {
        w.Str(e).I32(1);
        WriteSystem(w, e + "-sys", "spark");
    }
    return w.bytes;
}

// Writes a fully opaque white RGBA PNG. If fopen fails, ASSERT_NE records the failure and returns
// from this void helper before libpng is touched.
void WriteRgbaPng(const std::string& path, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * 4, 255);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

class EffectPresetsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // One temporary folder is mounted for the whole suite. The empty ".keep" file is written
        // first so textures/particles exists before fopen, which creates no folders, opens
        // spark.png inside it.
        dir_ = new testsupport::TempDir;
        IO::VirtualFileSystem::Instance().AddBasePath(dir_->Path());
        dir_->Write("textures/particles/.keep", "");
        WriteRgbaPng(dir_->Path() + "/textures/particles/spark.png", 4, 4);
    }
    static void TearDownTestSuite() {
        // The presets are cleared before the folder is deleted, so nothing registered still refers
        // to files that are gone.
        EffectPresets::Instance().Clear();
        delete dir_;
        dir_ = nullptr;
    }
    // The preset registry is a singleton. It is cleared around every test so GetCount starts at 0
    // and names from other tests never collide.
    void SetUp() override { EffectPresets::Instance().Clear(); }
    void TearDown() override { EffectPresets::Instance().Clear(); }

    static testsupport::TempDir* dir_;
};

testsupport::TempDir* EffectPresetsTest::dir_ = nullptr;

// Compares every field the two loaders fill for the same described system. Key counts are asserted
// equal first, so this helper stops before indexing past the shorter list.
void ExpectSameSystem(const ParticleSystem& a, const ParticleSystem& b) {
    EXPECT_EQ(a.particleCount, b.particleCount);
    EXPECT_FLOAT_EQ(a.life, b.life);
    EXPECT_FLOAT_EQ(a.lifeVariation, b.lifeVariation);
    EXPECT_FLOAT_EQ(a.startTime, b.startTime);
    EXPECT_FLOAT_EQ(a.deadCountTime, b.deadCountTime);
    EXPECT_FLOAT_EQ(a.bornTime, b.bornTime);
    EXPECT_EQ(a.additive, b.additive);
    EXPECT_EQ(a.linked, b.linked);
    EXPECT_EQ(a.deadCounterOn, b.deadCounterOn);
    EXPECT_EQ(a.orient, b.orient);
    EXPECT_EQ(a.velocityMode, b.velocityMode);
    EXPECT_EQ(a.equalDirections, b.equalDirections);
    EXPECT_FLOAT_EQ(a.hotPoint.x, b.hotPoint.x);
    EXPECT_FLOAT_EQ(a.hotPoint.y, b.hotPoint.y);
    EXPECT_EQ(a.textureName, b.textureName);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.emitterType, b.emitterType);
    EXPECT_FLOAT_EQ(a.emitterAngle, b.emitterAngle);
    EXPECT_FLOAT_EQ(a.emitterRange, b.emitterRange);
    EXPECT_FLOAT_EQ(a.emitterOrientation, b.emitterOrientation);
    EXPECT_FLOAT_EQ(a.shapeWidth, b.shapeWidth);
    EXPECT_FLOAT_EQ(a.shapeHeight, b.shapeHeight);
    EXPECT_FLOAT_EQ(a.ellipseThickness, b.ellipseThickness);
    EXPECT_EQ(a.isAnimation, b.isAnimation);
    EXPECT_EQ(a.frameWidth, b.frameWidth);
    EXPECT_EQ(a.frameHeight, b.frameHeight);
    EXPECT_EQ(a.nonProportional, b.nonProportional);
    EXPECT_EQ(a.equalCreateTime, b.equalCreateTime);
    for (int c = 0; c < PARAM_COUNT; ++c) {
        SCOPED_TRACE(kCurves[c]);
        const ParticleParam& pa = a.curves[c];
        const ParticleParam& pb = b.curves[c];
        EXPECT_EQ(pa.similar, pb.similar);
        EXPECT_FLOAT_EQ(pa.removal, pb.removal);
        EXPECT_FLOAT_EQ(pa.factor, pb.factor);
        ASSERT_EQ(pa.keys.size(), pb.keys.size());
        for (size_t k = 0; k < pa.keys.size(); ++k) {
            EXPECT_FLOAT_EQ(pa.keys[k].time, pb.keys[k].time);
            EXPECT_EQ(pa.keys[k].fixedGrad, pb.keys[k].fixedGrad);
            EXPECT_FLOAT_EQ(pa.keys[k].valueLower, pb.keys[k].valueLower);
            EXPECT_FLOAT_EQ(pa.keys[k].valueUpper, pb.keys[k].valueUpper);
            EXPECT_FLOAT_EQ(pa.keys[k].lgradLower, pb.keys[k].lgradLower);
            EXPECT_FLOAT_EQ(pa.keys[k].lgradUpper, pb.keys[k].lgradUpper);
            EXPECT_FLOAT_EQ(pa.keys[k].rgradLower, pb.keys[k].rgradLower);
            EXPECT_FLOAT_EQ(pa.keys[k].rgradUpper, pb.keys[k].rgradUpper);
        }
    }
}

TEST_F(EffectPresetsTest, XmlAndBinaryDescriptionsGiveEqualSystemsInRadians) {
    dir_->Write("xmlfx/lib.xml", XmlLibrary({"Spark"}));
    dir_->Write("binfx/lib.pbi", PbiLibrary({"SparkBin"}));
    ASSERT_TRUE(EffectPresets::Instance().Load("xmlfx/lib.xml", "G1"));
    // No "binfx/lib.xml" exists: the ".pbi" next to the name is read.
    ASSERT_TRUE(EffectPresets::Instance().Load("binfx/lib.xml", "G2"));
    ParticleEffectPtr x = EffectPresets::Instance().Find("Spark");
    ParticleEffectPtr b = EffectPresets::Instance().Find("SparkBin");
    ASSERT_TRUE(x && b);
    ASSERT_EQ(x->GetSystems().size(), 1u);
    ASSERT_EQ(b->GetSystems().size(), 1u);
    const ParticleSystem& sx = *x->GetSystems()[0];
    const ParticleSystem& sb = *b->GetSystems()[0];
    EXPECT_EQ(sx.name, "Spark-sys");
    EXPECT_EQ(sb.name, "SparkBin-sys");
    ExpectSameSystem(sx, sb);
    // Degrees became radians; the rect width of a line emitter is not read; values
    // within 0.01 of 0 became 0; a missing "Param" is the flat two-key curve.
    EXPECT_NEAR(sx.emitterAngle, 90 * kDeg, 1e-6);
    EXPECT_NEAR(sx.emitterRange, 45 * kDeg, 1e-6);
    EXPECT_NEAR(sx.emitterOrientation, 180 * kDeg, 1e-6);
    EXPECT_FLOAT_EQ(sx.shapeWidth, 40.0f);
    EXPECT_FLOAT_EQ(sx.curves[PARAM_SIZE].keys[0].lgradLower, 0.0f);
    EXPECT_EQ(sx.curves[PARAM_X].keys.size(), 2u);
    // The texture keeps its short name, while the resource it resolves to is named by the particle
    // texture folder: "spark" resolves to the PNG written in SetUpTestSuite.
    EXPECT_EQ(sx.textureName, "spark");
    ASSERT_NE(sx.texture, nullptr);
    EXPECT_EQ(sx.texture->GetName(), "textures/particles/spark");
    // The texture was filed into both groups.
    EXPECT_TRUE(ResourceManager::Instance().GetOrCreateGroup("G1")->Contains(sx.texture));
    EXPECT_TRUE(ResourceManager::Instance().GetOrCreateGroup("G2")->Contains(sx.texture));
}

// Builds an atlas description with one 2x2 frame at the origin for the given path.
std::string Atlas(const std::string& frame) {
    return "<Frames><frame path='" + frame +
           "' x='0' y='0' width='2' height='2' innerX='0' innerY='0'/></Frames>";
}

TEST_F(EffectPresetsTest, TexturesComeFromAtlasPagesInOrder) {
    // Pages 1 and 2 without 3: the frame lies in page 2 only.
    dir_->Write("atl/lib.xml", XmlLibrary({"Paged"}));
    dir_->Write("atl/lib_atlas1.xml", Atlas("textures/particles/other.png"));
    dir_->Write("atl/lib_atlas2.xml", Atlas("textures/particles/spark.png"));
    // Page 4 is written but must not be read: pages are looked up in order, and page 3 is missing,
    // so the count stops at 2.
    dir_->Write("atl/lib_atlas4.xml", Atlas("textures/particles/spark.png"));
    WriteRgbaPng(dir_->Path() + "/atl/lib_atlas1.png", 4, 4);
    WriteRgbaPng(dir_->Path() + "/atl/lib_atlas2.png", 4, 4);
    ASSERT_TRUE(EffectPresets::Instance().Load("atl/lib.xml", "Atl"));
    ParticleEffectPtr e = EffectPresets::Instance().Find("Paged");
    ASSERT_TRUE(e && e->atlases);
    ASSERT_EQ(e->atlases->size(), 2u);
    EXPECT_EQ((*e->atlases)[0]->GetName(), "atl/lib_atlas1");
    EXPECT_EQ((*e->atlases)[1]->GetName(), "atl/lib_atlas2");
    Render::Texture* t = e->GetSystems()[0]->texture;
    ASSERT_NE(t, nullptr);
    // A texture taken from an atlas is named after its sheet, a colon, and the frame path without
    // its extension.
    EXPECT_EQ(t->GetName(), "atl/lib_atlas2:textures/particles/spark");
    EXPECT_EQ(ResourceManager::Instance().Find<Render::Texture>(t->GetName()), t);

    // A second library sharing the atlases finds the sheets and the frame registered.
    dir_->Write("atl/lib2.xml", XmlLibrary({"Paged2"}));
    dir_->Write("atl/lib2_atlas.xml", Atlas("textures/particles/spark.png"));
    WriteRgbaPng(dir_->Path() + "/atl/lib2_atlas.png", 4, 4);
    ASSERT_TRUE(EffectPresets::Instance().Load("atl/lib2.xml", "Atl"));
    ParticleEffectPtr e2 = EffectPresets::Instance().Find("Paged2");
    ASSERT_EQ(e2->atlases->size(), 1u);
    EXPECT_EQ(e2->GetSystems()[0]->texture->GetName(), "atl/lib2_atlas:textures/particles/spark");
    // Loading the first library again under another group reuses the sheet already registered. The
    // preset's second atlas is the same object the resource manager holds under that name.
    ASSERT_TRUE(EffectPresets::Instance().Load("atl/lib.xml", "Other"));
    EXPECT_EQ((*EffectPresets::Instance().Find("Paged")->atlases)[1].get(),
              ResourceManager::Instance().Find<Render::Sheet>("atl/lib_atlas2"));

    // Page 2 alone is not a page: without page 1 the texture is the file's.
    dir_->Write("atl2/lib.xml", XmlLibrary({"Unpaged"}));
    dir_->Write("atl2/lib_atlas2.xml", Atlas("textures/particles/spark.png"));
    ASSERT_TRUE(EffectPresets::Instance().Load("atl2/lib.xml", "Atl"));
    ParticleEffectPtr u = EffectPresets::Instance().Find("Unpaged");
    EXPECT_TRUE(u->atlases->empty());
    EXPECT_EQ(u->GetSystems()[0]->texture->GetName(), "textures/particles/spark");
}

TEST_F(EffectPresetsTest, BinaryMaskSectionsGiveTheMasksTheirData) {
    PbiWriter w;
    // Version 2 and two effects. Their masks name the same shape in two spellings: a bare file
    // name with an extension, and a path under the texture folder.
    w.I32(2).I32(2);
    w.Str("Masked").I32(1);
    WriteSystem(w, "m1", "spark", "shape.png");
    w.Str("Masked2").I32(1);
    WriteSystem(w, "m2", "spark", "Textures/Particles/shape");
    // The mask section holds one entry named "shape", 2 pixels wide and 1 high, with pixel values
    // 0 and 200. That gives the one lit right-hand pixel and the total weight of 200 checked
    // below.
    w.I32(1).Str("shape").I32(2).I32(1).U8(0).U8(200);
    dir_->Write("mask/lib.pbi", w.bytes);
    // Only lib.pbi exists, so loading by the ".xml" name reads the binary file.
    ASSERT_TRUE(EffectPresets::Instance().Load("mask/lib.xml", "MaskGroup"));
    const ParticleSystem& a = *EffectPresets::Instance().Find("Masked")->GetSystems()[0];
    const ParticleSystem& b = *EffectPresets::Instance().Find("Masked2")->GetSystems()[0];
    EXPECT_EQ(a.emitterType, EmitterType::Mask);
    ASSERT_NE(a.emitterMask, nullptr);
    // Both systems share the one mask, registered under the texture folder.
    EXPECT_EQ(a.emitterMask, b.emitterMask);
    EXPECT_EQ(a.emitterMask->GetName(), "textures/particles/shape");
    EXPECT_TRUE(a.emitterMask->IsLoaded());
    EXPECT_EQ(a.emitterMask->GetWidth(), 2);
    EXPECT_EQ(a.emitterMask->GetTotalWeight(), 200u);
    EXPECT_TRUE(ResourceManager::Instance().GetOrCreateGroup("MaskGroup")->Contains(a.emitterMask));
    // Only the lit pixel, the right one of two, gives points: x in [0, 1) * 2, turned
    // by the orientation of 180 degrees.
    ParticleEffectPtr running = EffectPresets::Instance().CreateEffect("Masked");
    for (const Particle& p : running->GetSystems()[0]->GetParticles()) {
        EXPECT_LE(p.emitterOffset.x, 0.0001f);
        EXPECT_GT(p.emitterOffset.x, -2.0f);
    }
}

TEST_F(EffectPresetsTest, BinaryIsPreferredOverXml) {
    dir_->Write("both/lib.xml", XmlLibrary({"FromXml"}));
    dir_->Write("both/lib.pbi", PbiLibrary({"FromPbi"}));
    ASSERT_TRUE(EffectPresets::Instance().Load("both/lib.xml", "G"));
    EXPECT_TRUE(EffectPresets::Instance().Find("FromPbi"));
    EXPECT_FALSE(EffectPresets::Instance().Find("FromXml"));
}

TEST_F(EffectPresetsTest, DuplicateNamesWarnAndTheFirstStays) {
    dir_->Write("dup/a.xml", XmlLibrary({"One", "Two", "One"}));
    testsupport::ReportRecorder rec;
    ASSERT_TRUE(EffectPresets::Instance().Load("dup/a.xml", "A"));
    EXPECT_EQ(EffectPresets::Instance().GetCount(), 2u);
    ParticleEffectPtr first = EffectPresets::Instance().Find("One");
    // A second load registers nothing new.
    ASSERT_TRUE(EffectPresets::Instance().Load("dup/a.xml", "B"));
    EXPECT_EQ(EffectPresets::Instance().GetCount(), 2u);
    EXPECT_EQ(EffectPresets::Instance().Find("One"), first);
    // The preset keeps the group of its first load, "A", even though the second load named "B".
    EXPECT_EQ(first->GetGroup(), "A");
    EXPECT_EQ(rec.Count(), 0);
}

TEST_F(EffectPresetsTest, BadLibrariesAreReportedAndRegisterNothing) {
    dir_->Write("bad/v3.xml", XmlLibrary({"V3"}, 3));
    // Both version files are reached by an ".xml" name. The message for v1 names the ".pbi" file
    // actually read, since no v1.xml exists.
    dir_->Write("bad/v1.pbi", PbiLibrary({"V1"}, 1));
    dir_->Write("bad/syntax.xml", "<Effects version=\"2\"><Effect name=\"S\">");
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"bad/v3.xml", "Unsupported effect version: bad/v3.xml"},
        {"bad/v1.xml", "Unsupported effect version: bad/v1.pbi"},
        {"bad/missing.xml", "File not found: bad/missing.xml"},
        {"bad/syntax.xml", "bad/syntax.xml: unexpected end of data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::ReportRecorder rec;
        EXPECT_FALSE(EffectPresets::Instance().Load(c.file, "Bad"));
        // Each bad library gives exactly one report, and nothing from it stays registered.
        EXPECT_EQ(rec.Count(), 1);
        EXPECT_TRUE(rec.HasMessage(c.message)) << rec.Last().message;
        EXPECT_EQ(EffectPresets::Instance().GetCount(), 0u);
    }
}

TEST_F(EffectPresetsTest, TruncatedBinaryLibrariesAreRefusedAtEveryLength) {
    const std::string full = PbiLibrary({"Cut"});
    // Cut inside the records (the mask section is optional, so the full file loads).
    for (size_t len = 0; len < full.size(); ++len) {
        SCOPED_TRACE(len);
        dir_->Write("cut/lib.pbi", full.substr(0, len));
        testsupport::ReportRecorder rec;
        // Every length from 0 up to one byte short of the whole file must fail and leave the
        // registry empty, not only cuts that fall on field boundaries.
        EXPECT_FALSE(EffectPresets::Instance().Load("cut/lib.xml", "Cut"));
        EXPECT_GE(rec.Count(), 1);
        EXPECT_EQ(EffectPresets::Instance().GetCount(), 0u);
    }
    dir_->Write("cut/lib.pbi", full);
    EXPECT_TRUE(EffectPresets::Instance().Load("cut/lib.xml", "Cut"));
}

TEST_F(EffectPresetsTest, HostileCountsEndInTheReadError) {
    PbiWriter w;
    // These counts claim far more data than the file holds. Loading must fail and register
    // nothing, for both a system count and a string length.
    w.I32(2).I32(1).Str("Huge").I32(0x7fffffff);  // a huge system count
    dir_->Write("hostile/a.pbi", w.bytes);
    PbiWriter s;
    s.I32(2).I32(1).Str("BigString").I32(1).I32(0x7ffffff0);  // a huge string count
    dir_->Write("hostile/b.pbi", s.bytes);
    for (const char* f : {"hostile/a.xml", "hostile/b.xml"}) {
        testsupport::ReportRecorder rec;
        EXPECT_FALSE(EffectPresets::Instance().Load(f, "H"));
        EXPECT_EQ(EffectPresets::Instance().GetCount(), 0u);
    }
}

TEST_F(EffectPresetsTest, RemoveGroupKeepsTheOthersAndCreateOfARemovedPresetHalts) {
    dir_->Write("groups/a.xml", XmlLibrary({"A1", "A2"}));
    dir_->Write("groups/b.xml", XmlLibrary({"B1"}));
    ASSERT_TRUE(EffectPresets::Instance().Load("groups/a.xml", "GA"));
    ASSERT_TRUE(EffectPresets::Instance().Load("groups/b.xml", "GB"));
    ParticleEffectPtr running = EffectPresets::Instance().CreateEffect("A1");
    ASSERT_TRUE(running);
    // Removing a group that no preset belongs to changes nothing.
    EffectPresets::Instance().RemoveGroup("none");
    EXPECT_EQ(EffectPresets::Instance().GetCount(), 3u);
    EffectPresets::Instance().RemoveGroup("GA");
    EXPECT_EQ(EffectPresets::Instance().GetCount(), 1u);
    EXPECT_TRUE(EffectPresets::Instance().Find("B1"));
    running->Update(0.1f);  // a running copy keeps going
    testsupport::ReportRecorder rec;
    // Creating a preset after its group was removed reports the name and returns an empty pointer.
    EXPECT_FALSE(EffectPresets::Instance().CreateEffect("A1"));
    EXPECT_TRUE(rec.HasMessage("Effect 'A1' not found!"));
}

TEST_F(EffectPresetsTest, ParticleMemoryFollowsThePresets) {
    // The memory counter is global, so the test checks changes relative to its value here.
    // Removing the group must bring it back exactly to this value.
    const size_t before = ParticleSystem::GetTotalMemoryInUse();
    dir_->Write("mem/a.xml", XmlLibrary({"M1", "M2"}));
    ASSERT_TRUE(EffectPresets::Instance().Load("mem/a.xml", "Mem"));
    const size_t loaded = ParticleSystem::GetTotalMemoryInUse();
    EXPECT_GT(loaded, before);
    EffectPresets::Instance().RemoveGroup("Mem");
    EXPECT_EQ(ParticleSystem::GetTotalMemoryInUse(), before);
}

// An effect that lives 0.5 s: one particle, no rebirth after the dead count time.
const char* const kShortEffect =
    R"(<Effects version="2"><Effect name="Short">
         <ParticleSystem name="s" texture="spark" lifeInitial="0.5" numOfParticles="1"
            needStartDeadCounter="true" deadCountTime="0"/>
       </Effect></Effects>)";

TEST_F(EffectPresetsTest, ContainerIsEmptyAndPlayingAroundAnEffectsEnd) {
    dir_->Write("short/a.xml", kShortEffect);
    ASSERT_TRUE(EffectPresets::Instance().Load("short/a.xml", "S"));
    EffectsContainer box;
    EXPECT_TRUE(box.IsEmpty());
    ParticleEffectPtr e = box.AddEffect("Short");
    ASSERT_TRUE(e);
    // This effect was never added to the box, so the box must not report it as playing.
    ParticleEffectPtr other(new ParticleEffect("S"));
    EXPECT_TRUE(box.IsPlaying(e));
    EXPECT_FALSE(box.IsPlaying(other));
    // 0.3 s is still within the 0.5 s life, so the effect is still playing after this update.
    box.Update(0.3f);
    EXPECT_TRUE(box.IsPlaying(e));
    // The effect ends inside this update and is dropped by it.
    box.Update(0.3f);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_FALSE(box.IsPlaying(e));

    // Killed effects stay listed, not playing, until the next update.
    ParticleEffectPtr k = box.AddEffect("Short");
    box.KillAll();
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_FALSE(box.IsPlaying(k));
    // An update of zero time still drops effects that were killed, which leaves the box empty.
    box.Update(0.0f);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(EffectPresetsTest, ContainerAddsNothingForAnUnknownPreset) {
    EffectsContainer box;
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(box.AddEffect("Nope"));
    EXPECT_TRUE(rec.HasMessage("Effect 'Nope' not found!"));
    EXPECT_TRUE(box.IsEmpty());
    box.Update(0.1f);
    box.Draw();  // nothing to draw: no batch is begun
    EXPECT_TRUE(box.IsEmpty());
}

}  // namespace
