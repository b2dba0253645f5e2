// The game's delegate.
#include "TestAppDelegate.h"

#include "Core/Script.h"
#include "Core/WidgetFactory.h"
#include "FizzorsWidget.h"

void TestAppDelegate::GetWindowSize(int, int, int& width, int& height) {
    // The game is laid out for this size, whatever room the desktop has.
    width = 1024;
    height = 768;
}

void TestAppDelegate::GetWindowed(int& windowed) {
    windowed = 1;
}

void TestAppDelegate::OnAfterStart() {
    Script::RunScript("start.lua");
}

void TestAppDelegate::RegisterWidgetTypes() {
    RegisterWidgetType("FizzorsWidget", &FizzorsWidget::Create);
}
