// The widget-type factory: first registration wins, names match exactly, and
// elements reach the creator of their name.
#include <gtest/gtest.h>

#include <rapidxml/rapidxml.hpp>

#include "Core/WidgetFactory.h"
#include "Support/ReportRecorder.h"

namespace {

// Creators that only record what they were given: the widget classes belong to the
// screen subsystem.
std::string seen;
GUI::Widget* CreateA(rapidxml::xml_node<char>* element) {
    seen = std::string("A:") + element->name();
    return nullptr;
}
GUI::Widget* CreateB(rapidxml::xml_node<char>* element) {
    seen = std::string("B:") + element->name();
    return nullptr;
}

TEST(WidgetFactoryTest, FirstRegistrationOfANameWins) {
    EXPECT_TRUE(RegisterWidgetType("PanelT", &CreateA));
    EXPECT_FALSE(RegisterWidgetType("PanelT", &CreateB));
    EXPECT_FALSE(WidgetFactory::Instance().Register("PanelT", &CreateB));
    EXPECT_EQ(WidgetFactory::Instance().Find("PanelT"), &CreateA);
    // Names are case-sensitive: another case is another type.
    EXPECT_EQ(WidgetFactory::Instance().Find("panelt"), nullptr);
    EXPECT_TRUE(RegisterWidgetType("panelT", &CreateB));
    EXPECT_EQ(WidgetFactory::Instance().Find("panelT"), &CreateB);
}

TEST(WidgetFactoryTest, CreateCallsTheCreatorOfTheElementName) {
    RegisterWidgetType("ButtonT", &CreateA);
    char text[] = "<Controls><ButtonT name=\"ok\"/><buttont/></Controls>";
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text);
    rapidxml::xml_node<char>* controls = doc.first_node();

    seen.clear();
    WidgetFactory::Instance().Create(controls->first_node("ButtonT"));
    EXPECT_EQ(seen, "A:ButtonT");

    testsupport::ReportRecorder rec;
    seen.clear();
    EXPECT_EQ(WidgetFactory::Instance().Create(controls->first_node("buttont")), nullptr);
    EXPECT_EQ(seen, "");
    EXPECT_TRUE(rec.HasMessage("false"));
}

}  // namespace
