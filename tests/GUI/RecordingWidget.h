// A widget type of the GUI tests that records what it is told and asked: every
// message its AcceptMessage gets and every question its QueryState gets, and
// answers each question with a message whose publisher is its "answer" attribute.
// Registered as "RecordingWidget" so that layer files can hold it.
//
// Depends on the widget base, the widget-type factory and the XML readers.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "Core/WidgetFactory.h"
#include "GUI/Widget.h"
#include "Utils/Xml.h"

namespace testsupport {

class RecordingWidget : public GUI::Widget {
public:
    RecordingWidget(const std::string& name, rapidxml::xml_node<char>* elem)
        : GUI::Widget(name, elem) {
        if (elem != nullptr) {
            Xml::TryGetAttribute(elem, "answer", answer);
        }
    }

    static GUI::Widget* Create(rapidxml::xml_node<char>* elem) {
        std::string name;
        Xml::TryGetAttribute(elem, "name", name);
        return new RecordingWidget(name, elem);
    }
    // Registers the type (once per process; later calls change nothing).
    static void Register() { RegisterWidgetType("RecordingWidget", &Create); }

    // Told: the publisher, with "/" and the integer parameter when it is not 0.
    void AcceptMessage(const Message& message) override {
        Record(message.getPublisher() + (message.getIntegerParam() != 0
                                             ? "/" + std::to_string(message.getIntegerParam())
                                             : std::string()));
    }
    // Asked: "?" and the publisher.
    Message QueryState(const Message& message) override {
        Record("?" + message.getPublisher());
        return Message(answer);
    }

    // What was recorded since the last call, joined by blanks.
    std::string TakeReceived() {
        std::string taken;
        taken.swap(received);
        return taken;
    }

    std::string answer;

private:
    void Record(const std::string& entry) { received += (received.empty() ? "" : " ") + entry; }

    std::string received;
};

}  // namespace testsupport
