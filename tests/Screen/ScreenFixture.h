// Shared set-up of the screen tests: layer-list files written to a scratch folder
// that the virtual file system reads, layers whose handlers record their Init and
// Deinit notices, a probe widget that records the transform and colour it is drawn
// with, and a screen put back to empty after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GUIManager.h"
#include "Core/Screen.h"
#include "Layer/Layer.h"
#include "Utils/Color.h"
#include "Utils/Matrix4.h"

namespace screentest {

// "A:Init B:Deinit ..." in the order the layers' handlers heard them.
std::string Events();
void ClearEvents();

// What the probe widgets saw at their latest draws, in order.
struct DrawRecord {
    std::string layer;
    math::Matrix4 modelView;
    Color color;
};
std::vector<DrawRecord>& Draws();

// Writes a file below the scratch folder mounted in the virtual file system.
void WriteFile(const std::string& path, const std::string& text);

// A layer-list file holding one layer per name, each with a probe widget, loaded
// into the GUI manager; every layer gets a recording handler.
void LoadLayers(const std::vector<std::string>& names);
Layer* L(const std::string& name);
// Gives the layer a handler that records its notices.
void Record(Layer* layer);

// The names on the stack from the bottom up, joined by blanks.
std::string Stack();

double LuaNumber(const std::string& global);
void RunLua(const std::string& code);

class ScreenTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Core::ScreenImpl& screen = Core::ScreenImpl::Instance();
    Core::GUIManager& gui = Core::GUIManager::Instance();
};

}  // namespace screentest
