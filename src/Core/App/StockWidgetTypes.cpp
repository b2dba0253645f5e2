// The creators of the stock widget types and their registration at start-up
// (Core::ApplicationBase::RegisterTypes), followed by the video widget's
// (Core::Application::RegisterTypes). Every creator reads the element's "name"
// (empty when absent) and builds its widget class from the name and the element.
#include <string>

#include "Core/Application.h"
#include "Core/WidgetFactory.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "GUI/Button.h"
#include "GUI/CheckButton.h"
#include "GUI/DelegateWidget.h"
#include "GUI/EditBox.h"
#include "GUI/MessageWidget.h"
#include "GUI/Panel.h"
#include "GUI/ProgressBar.h"
#include "GUI/RoundButton.h"
#include "GUI/Slider.h"
#include "GUI/Slideshow.h"
#include "GUI/SmoothButton.h"
#include "GUI/SolidRect.h"
#include "GUI/StaticText.h"
#include "GUI/StretchBoxPanel.h"
#include "GUI/TextList.h"
#include "GUI/VideoWidget.h"
#include "Utils/Xml.h"

namespace {

template <class W>
GUI::Widget* CreateStockWidget(rapidxml::xml_node<char>* elem) {
    std::string name;
    Xml::TryGetAttribute(elem, "name", name);
    return new W(name, elem);
}

struct StockWidgetType {
    const char* name;
    WidgetCreator creator;
};

// The registration order of the stock types; types of other widget classes take
// their places between these.
const StockWidgetType kStockWidgetTypes[] = {
    {"Button", &CreateStockWidget<GUI::SmoothButton>},
    {"OldButton", &CreateStockWidget<GUI::Button>},
    {"EditBoxFT", &CreateStockWidget<GUI::FTEditBox>},
    {"ListBox", &CreateStockWidget<GUI::TextList>},
    {"CheckBox", &CreateStockWidget<GUI::CheckButton>},
    {"Panel", &CreateStockWidget<GUI::Panel>},
    {"Slider", &CreateStockWidget<GUI::Slider>},
    {"Text", &CreateStockWidget<GUI::StaticText>},
    {"RoundButton", &CreateStockWidget<GUI::RoundButton>},
    {"SolidRect", &CreateStockWidget<GUI::SolidRect>},
    {"Slideshow", &CreateStockWidget<GUI::Slideshow>},
    {"MessageWidget", &CreateStockWidget<GUI::MessageWidget>},
    {"ProgressBar", &CreateStockWidget<GUI::ProgressBar>},
    {"DelegateWidget", &CreateStockWidget<GUI::DelegateWidget>},
    {"StretchBoxPanel", &CreateStockWidget<GUI::StretchBoxPanel>},
    {"FlashWidget", &CreateStockWidget<FlashStageWidget>},
};

}  // namespace

void RegisterStockWidgetTypes() {
    for (const StockWidgetType& type : kStockWidgetTypes) {
        RegisterWidgetType(type.name, type.creator);
    }
}

void RegisterVideoWidgetType() {
    RegisterWidgetType("VideoWidget", &CreateStockWidget<GUI::VideoWidget>);
}

namespace Core {

void ApplicationBase::RegisterTypes() {
    RegisterStockWidgetTypes();
}

void Application::RegisterTypes() {
    ApplicationBase::RegisterTypes();
    RegisterVideoWidgetType();
}

}  // namespace Core
