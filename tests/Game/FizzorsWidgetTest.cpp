// The game widget in a process without a window: made from its layer element, it
// builds its field from the registered sprite and the screen size, takes the press
// buttons from the input state, and its type is registered by the delegate.
#include <gtest/gtest.h>

#include <rapidxml/rapidxml.hpp>

#include "Core/InputState.h"
#include "Core/ResourceManager.h"
#include "Core/WidgetFactory.h"
#include "FizzorsWidget.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "TestAppDelegate.h"

namespace {

class FizzorsWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        Render::device->SetScreenSize(1024, 768);
        Register("Fizzor", 64, 48);
        Register("Background", 1024, 768);
        InputState::Instance().ReleaseAll();
    }
    void TearDown() override {
        InputState::Instance().ReleaseAll();
        ResourceManager::Instance().RemoveAll();
    }
    void Register(const std::string& name, int width, int height) {
        Render::Texture* texture = new Render::Texture(width, height, 0);
        texture->textureID = name;
        ResourceManager::Instance().Add<Render::Texture>(texture);
    }
    // The widget made the way a layer makes it.
    boost::intrusive_ptr<FizzorsWidget> FromElement(const char* xml) {
        text_.assign(xml, xml + strlen(xml) + 1);
        doc_.parse<0>(text_.data());
        GUI::Widget* widget = FizzorsWidget::Create(doc_.first_node());
        return boost::intrusive_ptr<FizzorsWidget>(dynamic_cast<FizzorsWidget*>(widget));
    }

    std::vector<char> text_;
    rapidxml::xml_document<char> doc_;
};

}  // namespace

TEST_F(FizzorsWidgetTest, BuildsTheFieldFromTheSpriteAndTheScreen) {
    auto widget = FromElement("<FizzorsWidget name=\"Fizzors\" x=\"50\"/>");
    ASSERT_TRUE(widget);
    EXPECT_EQ("Fizzors", widget->name);
    // No input.txt in the tests' folder: the start values.
    EXPECT_EQ(0u, widget->Game().HitCount());
    FizzorsGame& game = widget->Game();
    ASSERT_EQ(20u, game.Targets().size());
    for (const auto& target : game.Targets()) {
        EXPECT_EQ(16.0f, target->GetRadius());  // a quarter of the larger side
        EXPECT_LE(target->GetPosition().x, 1024.0f);
        EXPECT_LE(target->GetPosition().y, 768.0f);
    }
    EXPECT_EQ("", FromElement("<FizzorsWidget/>")->name);
}

TEST_F(FizzorsWidgetTest, PressesDecideByTheInputStateButtons) {
    auto widget = FromElement("<FizzorsWidget name=\"Fizzors\"/>");
    FizzorsGame& game = widget->Game();
    InputState& input = InputState::Instance();
    input.RightDown();
    EXPECT_FALSE(widget->MouseDown(IPoint(100, 200)));
    EXPECT_TRUE(game.Blasts().empty());
    input.LeftDown();  // both buttons: the left one decides
    EXPECT_FALSE(widget->MouseDown(IPoint(100, 200)));
    ASSERT_EQ(1u, game.Blasts().size());
    EXPECT_EQ(100.0f, game.Blasts()[0]->GetPosition().x);
    EXPECT_EQ(200.0f, game.Blasts()[0]->GetPosition().y);
    EXPECT_FALSE(widget->MouseDown(IPoint(300, 300)));
    EXPECT_EQ(1u, game.Blasts().size());
    widget->Update(1.0f / 60);
    EXPECT_GT(game.Blasts()[0]->GetRadius(), 0.0f);
}

TEST(GameDelegate, RegistersTheWidgetTypeKeepingAnExistingCreator) {
    WidgetFactory& factory = WidgetFactory::Instance();
    TestAppDelegate delegate;
    ASSERT_EQ(nullptr, factory.Find("FizzorsWidget"));
    WidgetCreator other = [](rapidxml::xml_node<char>*) -> GUI::Widget* { return nullptr; };
    factory.Register("FizzorsWidget", other);
    delegate.RegisterWidgetTypes();
    EXPECT_EQ(other, factory.Find("FizzorsWidget"));
}
