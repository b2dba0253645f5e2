// Materials: defaults, copies sharing the texture, the texture a model file names,
// found or made and registered with the resource manager, and materials made from
// the records of model files.
#include <gtest/gtest.h>

#include "Core/ResourceManager.h"
#include "SceneGraph/Material.h"
#include "SceneGraph/MaterialRecord.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace {

using SceneGraph::Material;

// Empties the resource manager before and after each test, so a texture registered by one test is
// never found by the next test's lookups.
class MaterialTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResourceManager::Instance().RemoveAll();
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override { ResourceManager::Instance().RemoveAll(); }
    // Returns the texture registered under the name, or null when there is none.
    static Render::Texture* Registered(const std::string& name) {
        return ResourceManager::Instance().Find<Render::Texture>(name);
    }
};

// Checks the defaults: ambient grey at 0.2, diffuse white, specular black, power 0, and no texture
// or bindable. Then checks that Clone gives a separate material that points at the same texture
// and bindable objects and copies the colours and power.
TEST(Material, DefaultsAndCloneSharingTheTexture) {
    const Material::HardPtr material(new Material());
    EXPECT_FLOAT_EQ(material->GetAmbient().r, 0.2f);
    EXPECT_FLOAT_EQ(material->GetAmbient().a, 1.0f);
    EXPECT_FLOAT_EQ(material->GetDiffuse().g, 1.0f);
    EXPECT_FLOAT_EQ(material->GetSpecular().b, 0.0f);
    EXPECT_FLOAT_EQ(material->GetEmissive().a, 1.0f);
    EXPECT_FLOAT_EQ(material->GetPower(), 0.0f);
    EXPECT_FALSE(material->GetTexture());
    EXPECT_FALSE(material->GetBindable());

    const Render::Texture::HardPtr texture(new Render::Texture(2, 2, 0));
    const Render::Texture::HardPtr extra(new Render::Texture(2, 2, 0));
    material->SetTexture(texture);
    material->SetBindable(extra);
    material->SetDiffuse(SceneGraph::MaterialColor(0.5f, 0.25f, 0.125f, 1.0f));
    material->SetPower(8.0f);
    const Material::HardPtr copy = material->Clone();
    EXPECT_NE(copy.get(), material.get());
    EXPECT_EQ(copy->GetTexture().get(), texture.get());
    EXPECT_EQ(copy->GetBindable().get(), extra.get());
    EXPECT_FLOAT_EQ(copy->GetDiffuse().g, 0.25f);
    EXPECT_FLOAT_EQ(copy->GetPower(), 8.0f);
}

TEST_F(MaterialTextureTest, OneNameGivesOneRepeatingRegisteredTexture) {
    Material first, second, none;
    // An empty name leaves the material without a texture.
    SceneGraph::SetMaterialTextureByName(none, "");
    EXPECT_FALSE(none.GetTexture());

    // Two materials that name one file get one texture object. It is the one registered under that
    // name, its path is set to the name, and it repeats.
    SceneGraph::SetMaterialTextureByName(first, "wood.png");
    SceneGraph::SetMaterialTextureByName(second, "wood.png");
    ASSERT_TRUE(first.GetTexture());
    EXPECT_EQ(first.GetTexture().get(), second.GetTexture().get());
    EXPECT_EQ(first.GetTexture().get(), Registered("wood.png"));
    EXPECT_EQ(first.GetTexture()->path, "wood.png");
    EXPECT_EQ(first.GetTexture()->GetAddressMode(), Render::TextureAddress::Repeat);

    // A texture already registered (clamped by default) is made to repeat too.
    Render::Texture* shared = new Render::Texture(4, 4, 0);
    // The resource manager finds the texture by its textureID, so this one answers to "stone.png".
    shared->textureID = "stone.png";
    ResourceManager::Instance().Add<Render::Texture>(shared);
    EXPECT_EQ(shared->GetAddressMode(), Render::TextureAddress::Clamp);
    // The existing texture is taken rather than a new one made. Its address mode is changed in
    // place to repeat, and every other holder of that texture sees the change.
    SceneGraph::SetMaterialTextureByName(first, "stone.png");
    EXPECT_EQ(first.GetTexture().get(), shared);
    EXPECT_EQ(shared->GetAddressMode(), Render::TextureAddress::Repeat);
}

// A leading "./" is stripped from the registered name but kept in the texture's path. The first
// call registers without a warning. The second logs one warning that "x.png" already exists, yet
// the second material still ends up with the first texture.
TEST_F(MaterialTextureTest, LeadingDotSlashIsRegisteredWithoutItAndSharedAfterTheDuplicate) {
    Material first, second;
    SceneGraph::SetMaterialTextureByName(first, "./x.png");
    ASSERT_TRUE(first.GetTexture());
    EXPECT_EQ(first.GetTexture().get(), Registered("x.png"));
    EXPECT_EQ(first.GetTexture()->path, "./x.png");
    EXPECT_EQ(Registered("./x.png"), nullptr);
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());

    SceneGraph::SetMaterialTextureByName(second, "./x.png");
    const std::vector<std::string> warnings = testsupport::LogRecorder::Instance().Take(Log::WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Resource 'x.png' of type"), std::string::npos);
    EXPECT_NE(warnings[0].find("already exists"), std::string::npos);
    EXPECT_EQ(second.GetTexture().get(), first.GetTexture().get());
}

// A name that climbs out with "../" raises at least one report, and each report mentions the "..".
// It still gives a texture whose path keeps the name and whose resource name drops the leading
// "../".
TEST_F(MaterialTextureTest, ANameLeavingTheGameFolderOpensNothingAndStillGivesATexture) {
    Material material;
    {
        // The recorder only collects reports raised while it is in scope.
        testsupport::ReportRecorder reports;
        SceneGraph::SetMaterialTextureByName(material, "../outside.png");
        EXPECT_GE(reports.Count(), 1u);
        for (const Checks::Report& report : reports.Reports()) {
            SCOPED_TRACE(report.text);
            EXPECT_NE(report.text.find(".."), std::string::npos);
        }
    }
    ASSERT_TRUE(material.GetTexture());
    EXPECT_EQ(material.GetTexture()->path, "../outside.png");
    EXPECT_EQ(material.GetTexture()->GetName(), "outside.png");
}

// Compares each channel with a float tolerance, so a failure names the channel that differs.
void ExpectColor(const SceneGraph::MaterialColor& actual,
                 const SceneGraph::MaterialColor& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Rules the table checks: a part missing from the record leaves the material's default, and a
// diffuse colour is used for the ambient as well. Specular and emissive come as RGB and get alpha
// 1, with the specular bringing its power. A texture name is registered without "./" and repeats.
TEST_F(MaterialTextureTest, RecordsGiveDiffuseAsAmbientOpaqueSpecularAndEmissiveAndTheTexture) {
    using SceneGraph::MaterialColor;
    using SceneGraph::MaterialRecord;
    const MaterialColor kDefaultAmbient(0.2f, 0.2f, 0.2f, 1.0f);
    const MaterialColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    const MaterialColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);

    MaterialRecord full;
    full.textureName = "./skin.png";
    full.diffuse = MaterialColor(0.5f, 0.25f, 0.125f, 0.5f);
    full.specular = MaterialRecord::Specular{{0.1f, 0.2f, 0.3f}, 12.0f};
    full.emissive = MaterialRecord::Rgb{0.4f, 0.5f, 0.6f};
    MaterialRecord specularOnly;
    // A record with only a specular part keeps the default ambient and diffuse, and gives white
    // specular with power 3.
    specularOnly.specular = MaterialRecord::Specular{{1.0f, 1.0f, 1.0f}, 3.0f};

    struct Case {
        const char* label;
        MaterialRecord record;
        MaterialColor ambient, diffuse, specular, emissive;
        float power;
        const char* registeredTexture;  // null: none
    };
    // In the "every part" row, diffuse (0.5, 0.25, 0.125, 0.5) becomes both the ambient and the
    // diffuse, alpha included. Specular (0.1, 0.2, 0.3) becomes (0.1, 0.2, 0.3, 1) with power 12.
    const Case cases[] = {
        {"empty record: the defaults", MaterialRecord(), kDefaultAmbient, kWhite, kBlack, kBlack,
         0.0f, nullptr},
        {"every part", full, MaterialColor(0.5f, 0.25f, 0.125f, 0.5f),
         MaterialColor(0.5f, 0.25f, 0.125f, 0.5f), MaterialColor(0.1f, 0.2f, 0.3f, 1.0f),
         MaterialColor(0.4f, 0.5f, 0.6f, 1.0f), 12.0f, "skin.png"},
        {"specular only", specularOnly, kDefaultAmbient, kWhite, kWhite, kBlack, 3.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Material::HardPtr material = SceneGraph::MakeMaterial(c.record);
        ExpectColor(material->GetAmbient(), c.ambient);
        ExpectColor(material->GetDiffuse(), c.diffuse);
        ExpectColor(material->GetSpecular(), c.specular);
        ExpectColor(material->GetEmissive(), c.emissive);
        EXPECT_FLOAT_EQ(material->GetPower(), c.power);
        // A null entry means the material must have no texture. A name is looked up in the
        // resource manager after MakeMaterial has run.
        if (c.registeredTexture == nullptr) {
            EXPECT_FALSE(material->GetTexture());
        } else {
            ASSERT_TRUE(material->GetTexture());
            EXPECT_EQ(material->GetTexture().get(), Registered(c.registeredTexture));
            EXPECT_EQ(material->GetTexture()->GetAddressMode(), Render::TextureAddress::Repeat);
        }
    }
}

}  // namespace
