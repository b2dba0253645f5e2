// A widget type for the text-list tests, "ActiveRecorder": it keeps the integer
// parameter of every "Active" message it gets, so that a test can see what a list
// tells its scroll widgets. Registered with the widget-type factory on demand.
#pragma once

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Core/WidgetFactory.h"
#include "GUI/Widget.h"
#include "Utils/Xml.h"

namespace testsupport {

class ActiveRecorderWidget : public GUI::Widget {
public:
    ActiveRecorderWidget(const std::string& name, rapidxml::xml_node<char>* elem)
        : GUI::Widget(name, elem) {}

    void AcceptMessage(const Message& message) override {
        if (message.is("Active")) {
            actives.push_back(message.getIntegerParam());
        }
    }

    // The received parameters as digits in order ("10" for 1, then 0).
    std::string Text() const {
        std::string text;
        for (int value : actives) {
            text += std::to_string(value);
        }
        return text;
    }

    std::vector<int> actives;

    static GUI::Widget* Create(rapidxml::xml_node<char>* elem) {
        std::string name;
        Xml::TryGetAttribute(elem, "name", name);
        return new ActiveRecorderWidget(name, elem);
    }

    static void Register() { RegisterWidgetType("ActiveRecorder", &Create); }
};

}  // namespace testsupport
