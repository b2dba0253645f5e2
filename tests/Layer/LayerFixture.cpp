// Shared helpers of the layer tests.
#include "LayerFixture.h"

#include <rapidxml/rapidxml.hpp>

#include "Core/ResourceLoadManager.h"
#include "Core/WidgetFactory.h"
#include "Render/RenderDeviceInterface.h"

namespace layertest {

// The element name under which RegisterProbeType registers CreateProbe, so a "TestProbe" element
// in layer XML builds a Probe.
const char* const kProbeType = "TestProbe";

namespace {

// Each override records its event in the shared log as "w:<name>:..." before doing anything else;
// MouseCancel then still runs the base class's handling.
class Probe : public GUI::Widget {
public:
    Probe(const std::string& name, rapidxml::xml_node<char>* elem) : GUI::Widget(name, elem) {}
    void AcceptMessage(const Message& message) override {
        Log().push_back("w:" + name + ":" + message.getPublisher() + "/" + message.getData());
    }
    void MouseCancel() override {
        Log().push_back("w:" + name + ":cancel");
        GUI::Widget::MouseCancel();
    }
    void Update(float) override { Log().push_back("w:" + name + ":update"); }
    void Draw() override { Log().push_back("w:" + name + ":draw"); }
};

GUI::Widget* CreateProbe(rapidxml::xml_node<char>* elem) {
    std::string name;
    // With no "name" attribute the name stays empty, so such a widget logs as "w::...", as the
    // layer tests expect.
    if (rapidxml::xml_attribute<char>* attr = elem->first_attribute("name")) {
        name.assign(attr->value(), attr->value_size());
    }
    return new Probe(name, elem);
}

}  // namespace

// A function-local static: one log for the whole process, built on first use. LayerTest empties it
// in both SetUp and TearDown so tests do not see each other's events.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::string Joined() {
    std::string s;
    for (const std::string& e : Log()) {
        // Entries are joined with single spaces and no leading space; an empty log gives an empty
        // string.
        s += (s.empty() ? "" : " ") + e;
    }
    return s;
}

void RegisterProbeType() {
    RegisterWidgetType(kProbeType, &CreateProbe);
}

void RecordingFunc::Call(const Message& message) {
    Log().push_back("handler:" + message.getPublisher() + "/" + message.getData());
}

void RecordingListener::OnLayerMessage(const Message& message) {
    Log().push_back(who_ + ":" + message.getPublisher() + "/" + message.getData());
}

Layer::HardPtr MakeLayer(const std::string& xml) {
    // rapidxml parses in place and needs a NUL-terminated, writable buffer, so the text is copied
    // and terminated first.
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    return Layer::HardPtr(new Layer(doc.first_node()));
}

void LayerTest::SetUp() {
    RegisterProbeType();
    // The old size is kept for TearDown. The 800 by 600 screen makes the layer's default rotation
    // centre (400, 300), which the layer tests rely on.
    oldWidth_ = Render::device->GetWidth();
    oldHeight_ = Render::device->GetHeight();
    Render::device->SetScreenSize(800, 600);
    Log().clear();
}

void LayerTest::TearDown() {
    Render::device->SetScreenSize(oldWidth_, oldHeight_);
    // Clearing the load manager drops work queued by layer Init and Deinit calls, which would
    // otherwise run in a later test's Update.
    ResourceLoadManager::Instance().Clear();
    Log().clear();
}

}  // namespace layertest
