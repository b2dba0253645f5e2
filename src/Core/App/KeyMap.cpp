// Reading of "KeyMap.xml".
#include "Core/KeyMap.h"

#include <cstdint>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "IO/Stream.h"
#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"

namespace Core {

namespace {

const char* const KEY_MAP_FILE = "KeyMap.xml";

std::string AttributeOrEmpty(const rapidxml::xml_node<char>* element, const char* name) {
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size())
                                : std::string();
}

}  // namespace

void ParseKeyMap(const std::string& document, KeyScripts& scripts) {
    std::vector<char> text(document.begin(), document.end());
    text.push_back('\0');
    char* start = text.data();
    // A UTF-8 byte-order mark is no part of the document.
    if (text.size() > 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        start += 3;
    }
    rapidxml::xml_document<char> xml;
    try {
        xml.parse<0>(start);
    } catch (const rapidxml::parse_error& e) {
        // A broken key map is reported and left out; the program goes on without it.
        Halt(std::string(KEY_MAP_FILE) + ": " + e.what());
        return;
    }
    const rapidxml::xml_node<char>* root = xml.first_node();
    if (root == nullptr) {
        return;
    }
    for (const rapidxml::xml_node<char>* element = root->first_node("Key"); element != nullptr;
         element = element->next_sibling("Key")) {
        const std::string key = AttributeOrEmpty(element, "key");
        const int slot = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
        if (slot >= kKeyScriptCount) {
            continue;
        }
        scripts[slot] = AttributeOrEmpty(element, "script");
    }
}

void ReadKeyMap(KeyScripts& scripts) {
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    if (!vfs.FileExists(KEY_MAP_FILE)) {
        return;
    }
    IO::StreamPtr stream = vfs.OpenRead(KEY_MAP_FILE);
    if (!stream) {
        return;
    }
    std::vector<uint8_t> bytes;
    IO::ReadAllBytes(*stream, bytes);
    ParseKeyMap(std::string(bytes.begin(), bytes.end()), scripts);
}

}  // namespace Core
