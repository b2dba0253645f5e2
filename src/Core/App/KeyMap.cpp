// Reading of "KeyMap.xml".
#include "Core/KeyMap.h"

#include "File/FileMethods.h"
#include "Utils/Xml.h"

namespace Core {

namespace {

// Fills the key-script table from KeyMap.xml or from given text. The first character of each Key
// element's key attribute picks a slot, and its script attribute becomes that slot's script.
// Malformed XML is reported with the file name as prefix and leaves the table unchanged.
const char* const KEY_MAP_FILE = "KeyMap.xml";

std::string AttributeOrEmpty(const Xml::Element* element, const char* name) {
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size())
                                : std::string();
}

void ApplyKeyMap(const Xml::Document& document, KeyScripts& scripts) {
    const Xml::Element* root = document.Root();
    if (root == nullptr) {
        return;
    }
    for (const Xml::Element* element = root->first_node("Key"); element != nullptr;
         element = element->next_sibling("Key")) {
        const std::string key = AttributeOrEmpty(element, "key");
        // Example: key="A" gives slot 65, and an empty or missing key gives slot 0. The unsigned
        // cast sends bytes above 127 to the count check instead of to a negative index.
        const int slot = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
        if (slot >= kKeyScriptCount) {
            continue;
        }
        // A later Key for the same slot overwrites the earlier one.
        scripts[slot] = AttributeOrEmpty(element, "script");
    }
}

// A broken key map is reported and left out; the program goes on without it.
Xml::OnMalformed ReportMalformed() {
    return Xml::OnMalformed::Report(std::string(KEY_MAP_FILE) + ": ");
}

}  // namespace

void ParseKeyMap(const std::string& text, KeyScripts& scripts) {
    Xml::Document document;
    if (document.Parse(text, ReportMalformed())) {
        ApplyKeyMap(document, scripts);
    }
}

void ReadKeyMap(KeyScripts& scripts) {
    Xml::Document document;
    if (File::ReadXml(KEY_MAP_FILE, document, ReportMalformed(), true)) {
        ApplyKeyMap(document, scripts);
    }
}

}  // namespace Core
