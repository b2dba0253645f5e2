// The element readers, look changes and sounds that the stock buttons share.
#include "GUI/ButtonParts.h"

#include "Core/ResourceManager.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/Widget.h"
#include "MM/AudioManager.h"
#include "Render/Texture.h"
#include "SmoothTextureChanger.h"
#include "Utils/Xml.h"

namespace GUI {

// Leaves texture as it was when the attribute is absent or Get finds nothing, so a default set
// before the call is kept.
void ReadTextureAttribute(rapidxml::xml_node<char>* elem, const char* attribute,
                          Render::Texture*& texture) {
    std::string id;
    if (!Xml::TryGetAttribute(elem, attribute, id)) {
        return;
    }
    // A missing texture has halted inside Get.
    if (Render::Texture* found = ResourceManager::Instance().Get<Render::Texture>(id)) {
        texture = found;
    }
}

// Sizes come from normal, active and pressed in that order, and the last one present wins. Normal
// at 100 by 40 with pressed at 110 by 44 gives 110 by 44. deactive never sets the size. Returns
// whether any of the three was found.
bool ReadButtonTextures(rapidxml::xml_node<char>* state, ButtonTextures& textures, IPoint& size) {
    bool sized = false;
    // The order of the sizing looks: the last one found gives the size.
    struct SizingLook {
        const char* attribute;
        Render::Texture* ButtonTextures::*texture;
    };
    const SizingLook sizingLooks[] = {{"normal", &ButtonTextures::normal},
                                      {"active", &ButtonTextures::active},
                                      {"pressed", &ButtonTextures::pressed}};
    for (const SizingLook& look : sizingLooks) {
        Render::Texture* found = nullptr;
        ReadTextureAttribute(state, look.attribute, found);
        if (found) {
            // Each look found goes into its own slot through the member pointer. A look that is
            // not found keeps the slot's earlier texture.
            textures.*look.texture = found;
            size = IPoint(found->GetWidth(), found->GetHeight());
            sized = true;
        }
    }
    ReadTextureAttribute(state, "deactive", textures.deactive);
    return sized;
}

// When a look gives a size, the button's client rect keeps its current position and takes that
// size, and the caption is centred: 110 by 44 puts the text position at (55, 22). Without a size,
// nothing changes.
void ReadPushButtonState(rapidxml::xml_node<char>* state, Widget& button, ButtonTextures& textures,
                         IPoint& textPosition) {
    IPoint size;
    if (ReadButtonTextures(state, textures, size)) {
        button.setClientRect(IRect(button.position, size.x, size.y));
        textPosition = IPoint(size.x / 2, size.y / 2);
    }
}

std::unique_ptr<SmoothTextureChanger> MakePushButtonChanger(Render::Texture* normal,
                                                            const Render::Text::HardPtr& text,
                                                            Render::Text::HardPtr& pressedText,
                                                            const IPoint& textPosition) {
    // The changer starts on the normal texture and gets a caption only when there is one.
    std::unique_ptr<SmoothTextureChanger> changer(new SmoothTextureChanger(normal));
    if (text) {
        // A button without its own pressed caption shows the normal caption when pressed, and both
        // pointers then hold the same text.
        if (!pressedText) {
            pressedText = text;
        }
        changer->SetCurrentItem(text.get(), textPosition);
    }
    return changer;
}

void ReadCaption(rapidxml::xml_node<char>* elem, Render::Text::HardPtr& caption) {
    std::string id;
    if (!Xml::TryGetAttribute(elem, "id", id)) {
        return;
    }
    if (Render::Text* found = ResourceManager::Instance().Get<Render::Text>(id)) {
        caption = found;
    }
}

// Only 90, 180 and 270 map to codes 1, 2 and 3. Any other angle, including 0, leaves code
// unchanged.
void ReadQuarterTurn(rapidxml::xml_node<char>* orient, int& code) {
    int angle = 0;
    if (!Xml::TryGetIntAttribute(orient, "angle", angle)) {
        return;
    }
    if (angle == 90) {
        code = 1;
    } else if (angle == 180) {
        code = 2;
    } else if (angle == 270) {
        code = 3;
    }
}

// Reads only the first element child and passes over non-element nodes. With no element child,
// point is left as it was.
void ReadFirstChildPoint(rapidxml::xml_node<char>* elem, const std::string& widget, IPoint& point) {
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != nullptr;
         child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            point = ReadPoint(child, widget);
            return;
        }
    }
}

void ChangeToLook(SmoothTextureChanger& changer, Render::Texture* texture, Render::Text* caption,
                  const IPoint& offset, bool withCaptions) {
    // Without captions only the texture changes, and the caption and offset are ignored.
    if (withCaptions) {
        changer.ChangeToItem(texture, caption, offset);
    } else {
        changer.ChangeTo(texture);
    }
}

void PlayButtonSound(const std::string& name) {
    // An empty name plays nothing, so a button with no sample given stays silent.
    if (!name.empty()) {
        MM::AudioManager::Instance().PlaySample(name, false, 1.0f, 1.0f);
    }
}

}  // namespace GUI
