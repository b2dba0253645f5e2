// Materials: defaults, copies sharing the texture, and the texture a model file
// names, found or made and registered with the resource manager.
#include <gtest/gtest.h>

#include "Core/ResourceManager.h"
#include "SceneGraph/Material.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace {

using SceneGraph::Material;

class MaterialTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResourceManager::Instance().RemoveAll();
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override { ResourceManager::Instance().RemoveAll(); }
    static Render::Texture* Registered(const std::string& name) {
        return ResourceManager::Instance().Find<Render::Texture>(name);
    }
};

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
    SceneGraph::SetMaterialTextureByName(none, "");
    EXPECT_FALSE(none.GetTexture());

    SceneGraph::SetMaterialTextureByName(first, "wood.png");
    SceneGraph::SetMaterialTextureByName(second, "wood.png");
    ASSERT_TRUE(first.GetTexture());
    EXPECT_EQ(first.GetTexture().get(), second.GetTexture().get());
    EXPECT_EQ(first.GetTexture().get(), Registered("wood.png"));
    EXPECT_EQ(first.GetTexture()->path, "wood.png");
    EXPECT_EQ(first.GetTexture()->GetAddressMode(), Render::TextureAddress::Repeat);

    // A texture already registered (clamped by default) is made to repeat too.
    Render::Texture* shared = new Render::Texture(4, 4, 0);
    shared->textureID = "stone.png";
    ResourceManager::Instance().Add<Render::Texture>(shared);
    EXPECT_EQ(shared->GetAddressMode(), Render::TextureAddress::Clamp);
    SceneGraph::SetMaterialTextureByName(first, "stone.png");
    EXPECT_EQ(first.GetTexture().get(), shared);
    EXPECT_EQ(shared->GetAddressMode(), Render::TextureAddress::Repeat);
}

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

TEST_F(MaterialTextureTest, ANameLeavingTheGameFolderOpensNothingAndStillGivesATexture) {
    Material material;
    {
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

}  // namespace
