// The static text: its text children, switching texts by message, drawing.
#include "GUI/StaticText.h"

#include "Core/ResourceManager.h"
#include "Utils/Checks.h"
#include "Utils/FPoint.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

StaticText::StaticText(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem) {
    if (elem == NULL) {
        return;
    }
    std::string text;
    if (Xml::TryGetAttribute(elem, "visible", text)) {
        _visible = utils::ParseBool(text.c_str());
    }
    // Each "text" child with an id replaces the text set by the one before it, so the last one
    // wins.
    for (rapidxml::xml_node<char>* child = elem->first_node("text", 0, true); child != NULL;
         child = child->next_sibling("text", 0, true)) {
        std::string id;
        if (Xml::TryGetAttribute(child, "id", id)) {
            SetText(id);
        }
    }
}

StaticText::~StaticText() {
    _text.reset();
    DestroyMembers();
}

void StaticText::SetText(const std::string& id) {
    // An unknown id is reported by the registry and leaves no text.
    _text = ResourceManager::Instance().Get<Render::Text>(id);
}

// A press on the text is never taken.
bool StaticText::MouseDown(const IPoint&) {
    return false;
}

void StaticText::Draw() {
    if (_text) {
        _text->Draw(FPoint(static_cast<float>(position.x), static_cast<float>(position.y)));
    }
}

// The data of "SetText" is a resource id. "CreateText" halts, and other messages are ignored.
void StaticText::AcceptMessage(const Message& message) {
    if (message.is("SetText")) {
        SetText(message.getData());
    } else if (message.is("CreateText")) {
        Halt("It seems to be wrong");
    }
}

}  // namespace GUI
