/*
 * Provides a GUI test fixture that drives the engine headlessly at a fixed logical screen size.
 * SetUp binds an offscreen GL device, points the engine's write directory at a temporary folder,
 * starts the main Lua state with its API, registers the stock widget types, routes input to
 * Screen() and opens a scene. Tests then write textures, fonts, texts and layer lists into that
 * folder and load them; they build widgets from XML, record Lua message handlers in the kRecords
 * table, feed input, run frames and read pixels back. TearDown undoes this state: queued messages,
 * controllers, input, records, textures and texts, glyph atlas, batch buffers, colour stack,
 * screen size and write directory. All Lua access holds Script::LuaLock().
 */
#include "WidgetKit.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include <luabind/lua_include.hpp>
#include <png.h>
#include <rapidxml/rapidxml.hpp>

#include "Core/ControllerManager.h"
#include "Core/GUIManager.h"
#include "Core/InputState.h"
#include "Core/MessageManager.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "Core/WidgetFactory.h"
#include "FreeType/FontGlyphAtlasTexture.h"
#include "FreeType/FreeTypeLibrary.h"
#include "FreeType/FreeTypeTexts.h"
#include "FreeType/TextRenderCache.h"
#include "FreeType/TextStyle.h"
#include "IO/VirtualFileSystem.h"
#include "Render/FreeTypeText.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RenderFunc.h"
#include "Render/SpriteBatch.h"
#include "Support/HeadlessGL.h"
#include "Support/LuaGlobals.h"
#include "Support/PngEncoder.h"
#include "Support/ScreenReset.h"

namespace testsupport {

namespace {

// The name of the Lua global table that maps each recorder's function name to the list of messages
// it has recorded. DefineRecorder fills it, Recorded reads it, and TearDown sets it to nil.
constexpr const char* kRecords = "widgetKitRecords";
constexpr float kFontSize = 16.0f;

// The bytes of a file of the system's DejaVu fonts (Debian's fonts-dejavu-core).
std::string ReadDejaVu(const std::string& name) {
    // A missing file leaves the stream failed, and the result is then an empty string.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes a single-quoted Lua literal, escaping quotes and backslashes: it's becomes 'it\'s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace

Picture::Picture(int width, int height, const Color& fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

// Clips the rectangle to the picture, so only the overlap is painted. An empty rectangle, or one
// wholly outside, changes nothing.
Picture& Picture::Fill(const IRect& rect, const Color& color) {
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height_); ++y) {
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width_); ++x) {
            pixels_[size_t(y) * size_t(width_) + size_t(x)] = color;
        }
    }
    return *this;
}

Picture& Picture::Set(int x, int y, const Color& color) {
    // A point outside the picture changes nothing, because Fill clips it away.
    return Fill(IRect(x, y, 1, 1), color);
}

Picture& Picture::WithoutAlpha() {
    // AddTexture then writes the picture as an RGB PNG and drops the alpha.
    hasAlpha_ = false;
    return *this;
}

const Color& Picture::At(int x, int y) const {
    // Unlike Fill, At does not clip: x and y must lie inside the picture.
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

const Color WidgetKit::kRed(255, 0, 0, 255);
const Color WidgetKit::kGreen(0, 255, 0, 255);
const Color WidgetKit::kBlue(0, 0, 255, 255);
const Color WidgetKit::kGrey(100, 100, 100, 255);
const Color WidgetKit::kGold(250, 200, 0, 255);
const Color WidgetKit::kBlack(0, 0, 0, 255);
const Color WidgetKit::kClear(0, 0, 0, 0);

std::string RecordedMessage::ToString() const {
    // Joins the four fields with '/', publisher/data/param/target, for example "ok/click/3/menu".
    return publisher + "/" + data + "/" + std::to_string(param) + "/" + target;
}

void WidgetKit::SetUp() {
    // The device's size before the test, which TearDown restores.
    oldScreenWidth_ = Render::device->GetWidth();
    oldScreenHeight_ = Render::device->GetHeight();
    // The pbuffer's size is the logical screen's too.
    ASSERT_NO_FATAL_FAILURE(BindHeadlessDevice(kScreenWidth, kScreenHeight));
    // The kit's files go into the temporary folder through dir_, so the relative paths it hands to
    // the engine ("kit/…", "font/…", "layers/…") name the files it wrote there.
    IO::VirtualFileSystem::Instance().SetWriteDirectory(dir_.Path());
    MainLuaWithApi();
    RegisterStockWidgetTypes();
    InputState::Instance().SetReceiver(&Screen());
    // Drops any messages left from an earlier test.
    Core::GlobalMessageManager().ClearAll();
    // A scene to draw widgets into before the first Draw.
    Render::RenderDeviceGLES2& device = GLDevice();
    // Widgets drawn before the first Draw or DrawWidgets still get a projection and an identity
    // model-view. TearDown ends this scene with EndHeadlessScene.
    device.BeginScene();
    device.SetScreenProjection();
    device.SetMatrixMode(MatrixMode::ModelView);
    device.LoadIdentity();
}

void WidgetKit::TearDown() {
    ResetScreen();
    Core::GlobalMessageManager().ClearAll();
    Core::ControllerManager::Instance().Clear();
    InputState& input = InputState::Instance();
    input.ReleaseAll();
    input.SetReceiver(nullptr);
    {
        lua_State* L = Script::GetMainState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        // Setting the records table to nil means the next test's recorders start empty.
        lua_pushnil(L);
        lua_setglobal(L, kRecords);
    }

    // Ends the use of each texture while textures_ still holds a reference to it, then drops the
    // references and removes every Texture and Text from the resource manager.
    for (const Render::Texture::HardPtr& texture : textures_) {
        texture->EndUse(ResourceLoadMode::Sync);
    }
    textures_.clear();
    ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
    ResourceManager::Instance().RemoveAllOfType(typeid(Render::Text));
    ResourceLoadManager::Instance().Clear();
    // Only text set up by EnsureText is torn down, and textReady_ lets the next test's EnsureText
    // run again.
    if (textReady_) {
        freetype::SetGlyphAtlas(nullptr);
        freetype::ClearTextCache();
        textReady_ = false;
    }
    // The shared batch buffers belong to this test's GL context.
    Render::SpriteBatch::ReleaseSharedResources();

    Render::RenderDeviceGLES2& device = GLDevice();
    // Pops any colours a test left pushed.
    while (Render::GetColorStackSize() > 0) {
        Render::PopColor();
    }
    device.SetMatrixMode(MatrixMode::ModelView);
    EndHeadlessScene();
    device.SetScreenSize(oldScreenWidth_, oldScreenHeight_);
    IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
}

// Encodes the picture as a PNG at kit/<id>.png in the temporary folder and loads it synchronously
// with nearest filtering. It registers the texture under id and keeps a reference in textures_
// until TearDown.
Render::Texture* WidgetKit::AddTexture(const std::string& id, const Picture& picture,
                                       uint8_t alphaLimit) {
    PngPicture png;
    png.width = picture.Width();
    png.height = picture.Height();
    png.colorType = picture.HasAlpha() ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    // The file's rows run from the top.
    for (int y = picture.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Color& c = picture.At(x, y);
            // Three bytes per pixel, plus alpha unless WithoutAlpha was called.
            png.rows.insert(png.rows.end(), {c.red, c.green, c.blue});
            if (picture.HasAlpha()) {
                png.rows.push_back(c.alpha);
            }
        }
    }
    const std::vector<uint8_t> bytes = EncodePng(png);
    const std::string path = "kit/" + id + ".png";
    dir_.Write(path, std::string(bytes.begin(), bytes.end()));

    Render::Texture::HardPtr texture(new Render::Texture());
    texture->textureID = id;
    texture->path = path;
    texture->alphaLimit = alphaLimit;
    // Nearest filtering keeps texel colours exact, so pixel checks do not see blended neighbours.
    texture->SetFilter(Render::TextureFilter::Nearest);
    texture->BeginUse(ResourceLoadMode::Sync);
    ResourceManager::Instance().Add<Render::Texture>(texture.get());
    textures_.push_back(texture);
    return texture.get();
}

Render::Texture* WidgetKit::AddTexture(const std::string& id, int width, int height,
                                       const Color& color, uint8_t alphaLimit) {
    return AddTexture(id, Picture(width, height, color), alphaLimit);
}

// Runs once per test. It writes DejaVuSans as the kit style's font file and adds that font unless
// it is already loaded. It then starts a fresh text cache and installs a new 256×256 glyph atlas.
void WidgetKit::EnsureText() {
    if (textReady_) {
        return;
    }
    freetype::InitFreeTypeLibrary();
    dir_.Write(std::string("font/") + kFontStyle + ".ttf", ReadDejaVu("DejaVuSans.ttf"));
    // A font already loaded under this style is kept as it is rather than added again.
    if (!Render::FreeTypeTexts::IsFontLoaded(kFontStyle)) {
        FontDescription description;
        description.style.face = kFontStyle;
        description.style.size = kFontSize;
        Render::FreeTypeTexts::AddFont(kFontStyle, description);
    }
    freetype::ClearTextCache();
    freetype::SetGlyphAtlas(freetype::CreateGlyphAtlas(256, 256));
    textReady_ = true;
}

void WidgetKit::UseKitFont() {
    EnsureText();
}

// The font file is rewritten on every call, but size is only used when the style is first loaded;
// a later call with another size leaves the loaded font unchanged.
void WidgetKit::AddFontStyle(const std::string& style, const std::string& dejaVuFile, float size) {
    EnsureText();
    dir_.Write("font/" + style + ".ttf", ReadDejaVu(dejaVuFile));
    if (!Render::FreeTypeTexts::IsFontLoaded(style)) {
        FontDescription description;
        description.style.face = style;
        description.style.size = size;
        Render::FreeTypeTexts::AddFont(style, description);
    }
}

Render::Text* WidgetKit::AddText(const std::string& id, const std::string& markup,
                                 const std::string& style) {
    EnsureText();
    // An empty style gives the kit font aligned left and bottom.
    const std::string source =
        style.empty() ? std::string("font=") + kFontStyle + " align=left valign=bottom" : style;
    Render::Text::HardPtr text(new Render::FreeType::Text(id, markup, source));
    ResourceManager::Instance().Add<Render::Text>(text.get());
    return text.get();
}

// rapidxml parses in place and needs a mutable NUL-terminated buffer, hence the copy. The widget
// is built from the root element. A null result adds a non-fatal failure that shows the XML and is
// returned as it is.
GUI::Widget::HardPtr WidgetKit::MakeWidget(const std::string& xml) {
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    GUI::Widget::HardPtr widget(WidgetFactory::Instance().Create(doc.first_node()));
    EXPECT_NE(widget, nullptr) << xml;
    return widget;
}

void WidgetKit::WriteFile(const std::string& path, const std::string& text) {
    dir_.Write(path, text);
}

void WidgetKit::RunLua(const std::string& code) {
    // The lock is recursive, so callers that already hold it may call RunLua.
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    Script::DoString(code);
}

// The expression is evaluated through the Lua global widgetKitValue. tostring turns numbers,
// booleans and nil into text, so nil comes back as "nil". A null string from Lua gives "".
std::string WidgetKit::LuaString(const std::string& expression) {
    RunLua("widgetKitValue = tostring(" + expression + ")");
    lua_State* L = Script::GetMainState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, "widgetKitValue");
    size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    const std::string value = s ? std::string(s, length) : std::string();
    lua_pop(L, 1);
    return value;
}

double WidgetKit::LuaNumber(const std::string& expression) {
    // strtod gives 0 for text that is not a number, such as "nil".
    return std::strtod(LuaString(expression).c_str(), nullptr);
}

void WidgetKit::LoadLayers(const std::string& listXml) {
    // Each list gets a new file, layers/list1.xml, list2.xml and so on, so lists loaded earlier
    // are not overwritten.
    const std::string path = "layers/list" + std::to_string(++listCount_) + ".xml";
    WriteFile(path, listXml);
    RunLua("GUI:LoadLayers(" + Quoted(path) + ")");
}

Layer* WidgetKit::PushLayer(const std::string& name) {
    RunLua("Screen:pushLayer(" + Quoted(name) + ")");
    return Core::GUIManager::Instance().getLayer(name);
}

// The layer's name is read from the root element's name attribute. For example, <Layer
// name="menu">…</Layer> is wrapped in <Layers>, loaded as a list and pushed as "menu". Without a
// name, a non-fatal failure is added and nullptr is returned.
Layer* WidgetKit::ShowLayer(const std::string& layerXml) {
    std::vector<char> text(layerXml.begin(), layerXml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    rapidxml::xml_attribute<char>* name =
        doc.first_node() ? doc.first_node()->first_attribute("name") : nullptr;
    EXPECT_NE(name, nullptr) << "a layer without a name: " << layerXml;
    if (!name) {
        return nullptr;
    }
    const std::string layerName(name->value(), name->value_size());
    LoadLayers("<Layers>" + layerXml + "</Layers>");
    return PushLayer(layerName);
}

// Defines a Lua global function with this name that appends {publisher, data, integer param,
// target layer} of each message to kRecords[function]. Defining it again empties that list, and
// the records table is created if it is absent.
void WidgetKit::DefineRecorder(const std::string& function) {
    RunLua(std::string(kRecords) + " = " + kRecords + " or {}\n" + kRecords + "[" +
           Quoted(function) + "] = {}\n" + "_G[" + Quoted(function) +
           "] = function(m)\n"
           "  table.insert(" +
           kRecords + "[" + Quoted(function) +
           "], {m:getPublisher(), m:getData(), m:getIntegerParam(), m:getTargetLayer()})\n"
           "end\n");
}

// Copies the recorded entries out of Lua. If the records table or this function's list is missing,
// the result is empty.
std::vector<RecordedMessage> WidgetKit::Recorded(const std::string& function) {
    std::vector<RecordedMessage> messages;
    lua_State* L = Script::GetMainState();
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, kRecords);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, function.c_str());
        if (lua_istable(L, -1)) {
            const int count = static_cast<int>(lua_objlen(L, -1));
            for (int i = 1; i <= count; ++i) {
                lua_rawgeti(L, -1, i);
                RecordedMessage m;
                // Each rawgeti pushes one field, which moves the entry one slot deeper, hence -1,
                // -2, -3 and -4 for fields 1 to 4. The pop of 5 removes the four fields and the
                // entry itself. Fields that are not strings become "".
                lua_rawgeti(L, -1, 1);
                m.publisher = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
                lua_rawgeti(L, -2, 2);
                m.data = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
                lua_rawgeti(L, -3, 3);
                m.param = static_cast<int>(lua_tointeger(L, -1));
                lua_rawgeti(L, -4, 4);
                m.target = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
                lua_pop(L, 5);
                messages.push_back(m);
            }
        }
        // Pops the function's list, whether or not it was a table.
        lua_pop(L, 1);
    }
    // Pops the records table, or the nil pushed in its place.
    lua_pop(L, 1);
    return messages;
}

// Joins the entries with spaces, for example "a/b/1/c a/b/2/c". With no entries the result is "".
std::string WidgetKit::RecordedText(const std::string& function) {
    std::string text;
    for (const RecordedMessage& m : Recorded(function)) {
        text += (text.empty() ? "" : " ") + m.ToString();
    }
    return text;
}

void WidgetKit::ClearRecorded(const std::string& function) {
    // Only empties the list; the recorder function stays defined and keeps recording.
    RunLua(std::string("if ") + kRecords + " then " + kRecords + "[" + Quoted(function) +
           "] = {} end");
}

IPoint WidgetKit::ToWindow(const IPoint& logical) {
    // Logical y grows upward from the bottom and window y downward from the top. With a screen
    // height of H, logical (10, 0) becomes window (10, H-1).
    return IPoint(logical.x, kScreenHeight - 1 - logical.y);
}

void WidgetKit::PointerTo(const IPoint& logical) {
    const IPoint window = ToWindow(logical);
    InputState::Instance().MouseMove(window.x, window.y);
}

void WidgetKit::LeftDown() {
    InputState::Instance().LeftDown();
}

void WidgetKit::LeftUp() {
    InputState::Instance().LeftUp();
}

void WidgetKit::RightDown() {
    InputState::Instance().RightDown();
}

void WidgetKit::RightUp() {
    InputState::Instance().RightUp();
}

// Press and release follow at once at the same point, with no frame between them.
void WidgetKit::Click(const IPoint& logical) {
    PointerTo(logical);
    LeftDown();
    LeftUp();
}

void WidgetKit::Key(int code) {
    InputState::Instance().OnKeyOrChar(code);
}

// Delivers messages to Screen() until the queue is empty, including any queued while delivering,
// and returns how many were delivered.
int WidgetKit::ProcessMessages() {
    Core::MessageManagerImpl& messages = Core::GlobalMessageManager();
    int count = 0;
    while (messages.HasMessages()) {
        Screen().ProcessMessage(messages.PopMessage());
        ++count;
    }
    return count;
}

// Empties the queue without delivering anything, giving the messages in RecordedText's format.
std::string WidgetKit::TakeQueuedText() {
    Core::MessageManagerImpl& messages = Core::GlobalMessageManager();
    std::string text;
    while (messages.HasMessages()) {
        const Message m = messages.PopMessage();
        RecordedMessage recorded;
        recorded.publisher = m.getPublisher();
        recorded.data = m.getData();
        recorded.param = m.getIntegerParam();
        recorded.target = m.getTargetLayer();
        text += (text.empty() ? "" : " ") + recorded.ToString();
    }
    return text;
}

void WidgetKit::Update(float dt) {
    Core::ControllerManager& controllers = Core::ControllerManager::Instance();
    // Adding pending controllers before the update lets those created since the last frame run in
    // this frame. Adding them again afterwards puts those created during the update in place for
    // the next frame.
    controllers.AddPending();
    Screen().Update(dt);
    controllers.Update(dt);
    controllers.AddPending();
}

void WidgetKit::Draw() {
    Render::RenderDeviceGLES2& device = GLDevice();
    device.BeginScene();
    device.SetScreenProjection();
    device.SetMatrixMode(MatrixMode::ModelView);
    device.LoadIdentity();
    device.SetBlendMode(BlendMode::Normal);
    Screen().Draw();
    device.EndScene();
}

void WidgetKit::DrawWidgets(const std::vector<GUI::Widget*>& widgets) {
    Render::RenderDeviceGLES2& device = GLDevice();
    device.BeginScene();
    device.SetScreenProjection();
    device.SetMatrixMode(MatrixMode::ModelView);
    device.LoadIdentity();
    device.SetBlendMode(BlendMode::Normal);
    for (GUI::Widget* widget : widgets) {
        widget->DrawTree();
    }
    device.EndScene();
}

// The order of one frame: update, deliver the queue, draw, and finally process posted messages.
void WidgetKit::Frame(float dt) {
    Update(dt);
    ProcessMessages();
    Draw();
    Core::GlobalMessageManager().ProcessPosted();
}

void WidgetKit::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) {
        Frame(dt);
    }
}

Color WidgetKit::Pixel(int x, int y) {
    // Reads the device's pixel at (x, y) and narrows each channel to 8 bits.
    const Rgba p = testsupport::Pixel(x, y);
    return Color(static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b),
                 static_cast<uint8_t>(p.a));
}

::testing::AssertionResult WidgetKit::HasColor(int x, int y, const Color& expected, int tolerance) {
    // Alpha is ignored, and each colour channel may differ by up to tolerance. With a tolerance of
    // 2, (253, 0, 1) passes for red.
    const Color p = Pixel(x, y);
    if (std::abs(p.red - expected.red) <= tolerance &&
        std::abs(p.green - expected.green) <= tolerance &&
        std::abs(p.blue - expected.blue) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int(p.red) << ", " << int(p.green) << ", "
           << int(p.blue) << "), expected (" << int(expected.red) << ", " << int(expected.green)
           << ", " << int(expected.blue) << ")";
}

int WidgetKit::CountColor(const IRect& rect, const Color& color, int tolerance) {
    // An empty rectangle, or one with a negative width or height, counts 0 without reading.
    if (rect.width <= 0 || rect.height <= 0) {
        return 0;
    }
    // Four bytes per pixel, with alpha ignored in the comparison.
    const std::vector<uint8_t> p = ReadPixels(rect.x, rect.y, rect.width, rect.height);
    int count = 0;
    for (size_t i = 0; i < p.size(); i += 4) {
        if (std::abs(p[i] - color.red) <= tolerance &&
            std::abs(p[i + 1] - color.green) <= tolerance &&
            std::abs(p[i + 2] - color.blue) <= tolerance) {
            ++count;
        }
    }
    return count;
}

int WidgetKit::CountInk(const IRect& rect) {
    // Counts the pixels that are not exactly black. In a 10×10 rectangle with 30 black pixels, the
    // result is 70.
    return std::max(rect.width, 0) * std::max(rect.height, 0) -
           CountColor(rect, Color(0, 0, 0, 255), 0);
}

}  // namespace testsupport
