// Shared helpers of the layer tests: a test widget type registered with the
// widget-type factory, a recording message handler and listener, and building a
// layer from XML text. Every event goes to one log, so that the order across
// handler, listeners and widgets can be checked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/MessageManager.h"
#include "GUI/Widget.h"
#include "Layer/Layer.h"
#include "Layer/LayerHandler.h"

namespace layertest {

// The events of the current test, as "who:publisher/data".
std::vector<std::string>& Log();
std::string Joined();

// Element name of the test widget type; its widgets log the messages they accept
// and the draws and updates they get, and take presses inside their rectangle.
extern const char* const kProbeType;
void RegisterProbeType();

class RecordingFunc : public MessageFunc {
public:
    void Call(const Message& message) override;
};

class RecordingListener : public LayerHandler {
public:
    explicit RecordingListener(const std::string& who) : who_(who) {}
    void OnLayerMessage(const Message& message) override;

private:
    std::string who_;
};

// A layer built from XML text (the text is copied and parsed in place).
Layer::HardPtr MakeLayer(const std::string& xml);

// Logical screen 800 by 600 for the layer's rotation centre; the log is emptied.
class LayerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    int oldWidth_ = 0;
    int oldHeight_ = 0;
};

}  // namespace layertest
