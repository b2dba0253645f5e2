// Layers: reading the element and the widget tree, the Init and Deinit notices and
// resource-group uses, input routing and the layer's transform.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "LayerFixture.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "Support/ReportRecorder.h"
#include "Utils/FPoint.h"
#include "Utils/Matrix4.h"

namespace layertest {
namespace {

// Nested controls, a repeated name, a type without creator and two "Resource"
// elements naming overlapping groups.
const char* const kMenu = R"(
<Layer name="menu" alternative="yes" inputTransparent="true">
  <position x="5" y="6"/>
  <Resource><group>menu_gfx, menu_snd</group><group>menu_snd|common</group></Resource>
  <Controls>
    <TestProbe name="panel">
      <position x="100" y="100" width="200" height="100"/>
      <Controls>
        <TestProbe name="ok"><position x="10" y="10" width="50" height="20"/></TestProbe>
        <TestProbe name="panel"/>
      </Controls>
    </TestProbe>
    <NoSuchWidget name="lost"><Controls><TestProbe name="lostChild"/></Controls></NoSuchWidget>
    <TestProbe name="cancel"><position x="400" y="100" width="50" height="20"/></TestProbe>
    <TestProbe/>
  </Controls>
  <Resource><group></group></Resource>
  <Resource><other>ignored</other></Resource>
</Layer>)";

// GetWidgets lists the whole tree flattened, parent before its children, so nested widgets appear
// right after their parent.
std::vector<std::string> Names(const Layer& layer) {
    std::vector<std::string> names;
    for (const GUI::Widget::HardPtr& w : layer.GetWidgets()) {
        names.push_back(w->name);
    }
    return names;
}

TEST_F(LayerTest, ReadsElementAndWidgetTree) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    // The type without creator (and with it its nested widget), then the repeat.
    EXPECT_TRUE(rec.HasMessage("widget != NULL"));
    EXPECT_TRUE(rec.HasMessage("wasInserted"));
    // Three reports in all, covering the missing creator and the repeated name.
    EXPECT_EQ(rec.Count(), 3u);

    EXPECT_EQ(layer->name, "menu");
    EXPECT_TRUE(layer->IsAlternative());
    EXPECT_TRUE(layer->IsInputTransparent());
    EXPECT_FLOAT_EQ(layer->position.x, 5.0f);
    EXPECT_FLOAT_EQ(layer->position.y, 6.0f);
    // No centre is given in the element, so it is half of the 800 by 600 screen set by LayerTest.
    EXPECT_FLOAT_EQ(layer->centerRotation.x, 400.0f);
    EXPECT_FLOAT_EQ(layer->centerRotation.y, 300.0f);
    // Group lists are split on "," and "|" with spaces dropped, repeats across "Resource" elements
    // merge, and the empty group and the "other" element add nothing.
    EXPECT_EQ(layer->GetResourceGroups(),
              (std::set<std::string>{"common", "menu_gfx", "menu_snd"}));

    // "lostChild" is missing because its parent had no creator; the unnamed probe is kept with an
    // empty name.
    EXPECT_EQ(Names(*layer), (std::vector<std::string>{"panel", "ok", "panel", "cancel", ""}));
    GUI::Widget* panel = layer->getWidget("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, layer->GetWidgets()[0].get());  // the first of a name keeps it
    EXPECT_EQ(layer->GetFirstWidget(), panel);
    EXPECT_EQ(panel->getChild("ok"), layer->getWidget("ok"));
    EXPECT_EQ(layer->GetWidgets()[2]->GetParent(), panel);
    EXPECT_TRUE(layer->IsWidgetExists("cancel"));
    EXPECT_FALSE(layer->IsWidgetExists("lostChild"));
    // The unnamed widget is not found by the empty name.
    EXPECT_EQ(layer->getWidget(""), nullptr);
    for (const GUI::Widget::HardPtr& w : layer->GetWidgets()) {
        EXPECT_EQ(w->GetLayerName(), "menu");
    }
}

// A missing name leaves the layer's name empty, an empty "Handler" reports, and an unknown element
// ("Bogus") reports "false". Four reports in all.
TEST_F(LayerTest, ElementErrors) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(
        "<Layer angle='12.5'><Handler></Handler><Script>OnMenu</Script><Bogus/>"
        "<Script></Script></Layer>");
    EXPECT_EQ(layer->name, "");
    EXPECT_TRUE(rec.HasMessage("elem->first_attribute(\"name\")"));
    EXPECT_TRUE(rec.HasMessage("childElement->first_node()"));
    EXPECT_TRUE(rec.HasMessage("false"));
    EXPECT_EQ(rec.Count(), 4u);
    EXPECT_FLOAT_EQ(layer->angleZ, 12.5f);
    // The empty "Script" after it sets nothing: the first one stays.
    LuaHandlerFunc* lua = dynamic_cast<LuaHandlerFunc*>(layer->GetHandler());
    ASSERT_NE(lua, nullptr);
    // The Lua handler keeps the function name from the element and is bound to the layer.
    EXPECT_EQ(lua->GetFunctionName(), "OnMenu");
    EXPECT_EQ(lua->GetLayer(), layer.get());

    rec.Clear();
    // A layer without widgets gives null from GetFirstWidget and reports.
    GUI::Widget* none = layer->GetFirstWidget();
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(rec.HasMessage("false"));
    // An unknown widget name is reported, and the rotation centre keeps its default x of 400.
    layer->UpdateRotateCenter("missing");
    EXPECT_TRUE(rec.HasMessage("widget != NULL"));
    EXPECT_FLOAT_EQ(layer->centerRotation.x, 400.0f);
}

// A "Handler" element after a "Script" replaces the Lua handler with one that is not a
// LuaHandlerFunc but is still bound to the layer.
TEST_F(LayerTest, LaterHandlerReplacesEarlier) {
    Layer::HardPtr layer =
        MakeLayer("<Layer name='l'><Script>F</Script><Handler>x</Handler></Layer>");
    ASSERT_NE(layer->GetHandler(), nullptr);
    EXPECT_EQ(dynamic_cast<LuaHandlerFunc*>(layer->GetHandler()), nullptr);
    EXPECT_EQ(layer->GetHandler()->GetLayer(), layer.get());
    layer->AcceptMessage(Message("any"));  // the native default does nothing
}

// Init goes to the handler (publisher "Layer"), then to the listeners (publisher the layer's
// name), then to each widget in list order as "LayerInit". Each Init adds one use to each
// registered group, but only at the next load-manager Update: two Inits then one Update give 2.
TEST_F(LayerTest, InitAndDeinitOrderAndGroupUses) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    ResourceGroup* gfx = ResourceManager::Instance().GetOrCreateGroup("menu_gfx");
    ResourceGroup* common = ResourceManager::Instance().GetOrCreateGroup("common");
    // "menu_snd" is not registered: it is skipped.
    layer->handler = new RecordingFunc;
    RecordingListener listener("listener");
    listener.Connect(layer.get());
    Log().clear();

    layer->Init();
    EXPECT_EQ(Joined(),
              "handler:Layer/Init listener:menu/Init w:panel:Layer/LayerInit w:ok:Layer/LayerInit "
              "w:panel:Layer/LayerInit w:cancel:Layer/LayerInit w::Layer/LayerInit");
    // The uses are deferred to the load manager's next update.
    EXPECT_EQ(gfx->GetUseCount(), 0);
    layer->Init();
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(gfx->GetUseCount(), 2);
    EXPECT_EQ(common->GetUseCount(), 2);
    EXPECT_TRUE(gfx->IsLoaded());

    Log().clear();
    layer->Deinit();
    EXPECT_EQ(Joined(),
              "handler:Layer/Deinit listener:menu/Deinit w:panel:Layer/LayerDeinit "
              "w:ok:Layer/LayerDeinit w:panel:Layer/LayerDeinit w:cancel:Layer/LayerDeinit "
              "w::Layer/LayerDeinit");
    // Two Deinits, applied at the next Update, take the count back to 0, and the group is no
    // longer loaded.
    layer->Deinit();
    ResourceLoadManager::Instance().Update();
    EXPECT_EQ(gfx->GetUseCount(), 0);
    EXPECT_FALSE(gfx->IsLoaded());

    // Groups created here are removed so that later tests start without them.
    ResourceManager::Instance().RemoveAllOfType(typeid(ResourceGroup));
}

TEST_F(LayerTest, MessagesReachEveryWidget) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    layer->handler = new RecordingFunc;
    // AcceptMessage goes to the layer's handler only; no widget logs it.
    layer->AcceptMessage(Message("Click", "ok"));
    EXPECT_EQ(Joined(), "handler:Click/ok");  // the handler only

    Log().clear();
    // A key press reaches every widget in list order as publisher "KeyPress" with the code as
    // data, a negative code included.
    layer->KeyPress(-13);
    EXPECT_EQ(Joined(),
              "w:panel:KeyPress/-13 w:ok:KeyPress/-13 w:panel:KeyPress/-13 "
              "w:cancel:KeyPress/-13 w::KeyPress/-13");

    Log().clear();
    layer->inputDisabled = true;
    // With input disabled the key press logs nothing, while BroadcastMessage still reaches every
    // widget and MouseCancel runs in reverse list order.
    layer->KeyPress(65);
    layer->BroadcastMessage(Message("Reset"));
    layer->MouseCancel();  // whatever inputDisabled says, from the last to the first
    EXPECT_EQ(Joined(),
              "w:panel:Reset/ w:ok:Reset/ w:panel:Reset/ w:cancel:Reset/ w::Reset/ "
              "w::cancel w:cancel:cancel w:panel:cancel w:ok:cancel w:panel:cancel");
}

// Update is called through the root widgets, yet each widget, nested ones included, logs once.
// DISABLE_UPDATE stops all of it, and GetFlags reads back 2.
TEST_F(LayerTest, UpdateThroughRootsAndFlags) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    layer->Update(0.1f);
    // Nested widgets once each, through their root.
    EXPECT_EQ(Joined(), "w:panel:update w:ok:update w:panel:update w:cancel:update w::update");
    Log().clear();
    layer->SetFlags(Layer::DISABLE_UPDATE);
    layer->Update(0.1f);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(layer->GetFlags(), 2);
}

TEST_F(LayerTest, PointerInputInLayerSpace) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    GUI::Widget* ok = layer->getWidget("ok");
    GUI::Widget* cancel = layer->getWidget("cancel");
    // The layer is moved by (5, 6): "ok" lies at (110, 110) in layer space.
    EXPECT_TRUE(layer->MouseDown(IPoint(5 + 115, 6 + 115)));
    // "ok" lies at (100, 100) + (10, 10) with size 50 by 20, so layer point (115, 115) hits it;
    // the press goes to the child, not to the panel under it.
    EXPECT_TRUE(ok->IsPressed());
    EXPECT_FALSE(layer->getWidget("panel")->IsPressed());  // the child took it
    layer->MouseMove(IPoint(5 + 125, 6 + 115));
    // A drag of 10 along x moves "ok" from (10, 10) to (20, 10); its position stays relative to
    // its parent.
    EXPECT_EQ(ok->position, IPoint(20, 10));
    layer->MouseUp(IPoint(5 + 125, 6 + 115));
    EXPECT_FALSE(ok->IsPressed());

    EXPECT_FALSE(layer->MouseDown(IPoint(790, 590)));  // nothing there
    layer->inputDisabled = true;
    // While input is disabled, a press on "cancel", which spans (400, 100) to (450, 120), is
    // refused; once enabled, the same press takes it.
    EXPECT_FALSE(layer->MouseDown(IPoint(5 + 410, 6 + 110)));
    EXPECT_FALSE(cancel->IsPressed());
    layer->inputDisabled = false;
    EXPECT_TRUE(layer->MouseDown(IPoint(5 + 410, 6 + 110)));
    EXPECT_TRUE(cancel->IsPressed());
}

TEST_F(LayerTest, ToLayerSpaceUndoesRotationNotScale) {
    Layer::HardPtr layer = MakeLayer("<Layer name='r' angle='90'><position x='10' y='0'/></Layer>");
    layer->scale = 2.0f;
    // (500, 300) is 100 right of the centre; turned back by 90 degrees it is 100
    // below it, then the layer's offset is taken off.
    EXPECT_EQ(layer->ToLayerSpace(IPoint(500, 300)), IPoint(390, 200));
    layer->angleZ = 0.0f;
    // Scale is not undone: even at scale 2, angle 0 gives just (500 - 10, 300 - 0).
    EXPECT_EQ(layer->ToLayerSpace(IPoint(500, 300)), IPoint(490, 300));
}

// "cancel" spans x 400 to 450 and y 100 to 120, so its centre is (425, 110). The layer's (5, 6)
// offset is not added.
TEST_F(LayerTest, UpdateRotateCenterUsesWidgetCentre) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    layer->UpdateRotateCenter("cancel");
    EXPECT_FLOAT_EQ(layer->centerRotation.x, 425.0f);
    EXPECT_FLOAT_EQ(layer->centerRotation.y, 110.0f);
}

// Where the row vector (x, y, 0, 1) lands under the matrix.
IPoint Apply(const math::Matrix4& m, float x, float y) {
    // The point is the first row of a matrix, so the first row of the product is the transformed
    // point; the other rows are zero and ignored.
    const math::Matrix4 point(x, y, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const math::Matrix4 r = point * m;
    return FPoint(r.m[0][0], r.m[0][1]).Rounded();
}

TEST_F(LayerTest, DrawsRootsInLayerTransform) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(kMenu);
    layer->scale = 2.0f;
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->LoadIdentity();
    // The stack depth is taken after resetting to identity, so the checks below show that Draw
    // pops all it pushes and leaves the identity in place.
    const int depth = Render::device->GetMatrixStackSize(MatrixMode::ModelView);

    layer->Draw(1.5f, 90.0f);
    EXPECT_EQ(Joined(), "w:panel:draw w:ok:draw w:panel:draw w:cancel:draw w::draw");
    EXPECT_EQ(Render::device->GetMatrixStackSize(MatrixMode::ModelView), depth);
    EXPECT_TRUE(Render::device->GetMatrix(MatrixMode::ModelView)
                    .IsEqual(math::Matrix4::Translation(0, 0, 0), 1e-5f));

    Log().clear();
    // With DISABLE_DRAW set, Draw reaches no widget.
    layer->SetFlags(Layer::DISABLE_DRAW | Layer::DISABLE_UPDATE);
    layer->Draw(1.0f, 0.0f);
    EXPECT_TRUE(Log().empty());
}

TEST_F(LayerTest, DrawMatrixMapsLayerPoints) {
    // A widget that keeps the model-view matrix it is drawn with.
    class MatrixProbe : public GUI::Widget {
    public:
        MatrixProbe() : GUI::Widget("m") {}
        void Draw() override { seen = Render::device->GetMatrix(MatrixMode::ModelView); }
        math::Matrix4 seen;
    };
    Layer::HardPtr layer = MakeLayer("<Layer name='t'><position x='10' y='20'/></Layer>");
    MatrixProbe* probe = new MatrixProbe;
    layer->AddWidget(probe);
    layer->scale = 2.0f;
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->LoadIdentity();
    layer->Draw(1.0f, 90.0f);
    // centre + R(s (p + position - centre)): p = (0, 0) gives (400, 300) + R(-780, -560),
    // and a quarter turn counter-clockwise makes that (400, 300) + (560, -780).
    EXPECT_EQ(Apply(probe->seen, 0, 0), IPoint(960, -480));
    // p = (390, 280) plus the position (10, 20) is the centre itself, so scaling and turning leave
    // it at (400, 300).
    EXPECT_EQ(Apply(probe->seen, 390, 280), IPoint(400, 300));
}

TEST_F(LayerTest, BackgroundTexture) {
    boost::intrusive_ptr<Render::Texture> paper(new Render::Texture(4, 4, 255));
    paper->textureID = "paper";
    // The layer finds its background by textureID through the resource manager, so the texture is
    // added before the layer is built.
    ResourceManager::Instance().Add<Render::Texture>(paper.get());
    Layer::HardPtr layer = MakeLayer("<Layer name='b' background='paper'/>");
    EXPECT_EQ(layer->GetBackground(), paper.get());
    {
        testsupport::ReportRecorder rec;
        // An unknown background name gives a single "Halt occured" report and a null background.
        Layer::HardPtr missing = MakeLayer("<Layer name='m' background='nothing'/>");
        EXPECT_EQ(missing->GetBackground(), nullptr);
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().title, "Halt occured");
    }
    // Registered textures are removed so that later tests do not find "paper".
    ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
}

}  // namespace
}  // namespace layertest

namespace layertest {

// Coordinates of plus or minus 1000000 are accepted (see "c"), while the extreme int values and a
// height of -1000001 are each reported. A rejected value becomes 0: "a" gets x 0, and "b" gets y,
// width and height 0.
TEST_F(LayerTest, WidgetCoordinatesOutOfRangeAreReportedAndLeftOut) {
    testsupport::ReportRecorder rec;
    Layer::HardPtr layer = MakeLayer(R"(<Layer name="far"><Controls>
      <TestProbe name="a"><position x="-2147483648" y="7" width="50" height="20"/></TestProbe>
      <TestProbe name="b"><position x="5" y="2147483647" width="2147483647" height="-1000001"/></TestProbe>
      <TestProbe name="c"><position x="-1000000" y="1000000" width="30" height="10"/></TestProbe>
    </Controls></Layer>)");
    EXPECT_EQ(rec.Count(), 4u);
    EXPECT_TRUE(rec.HasTitle("Position attribute 'x' of widget 'a' is out of range: -2147483648"));
    EXPECT_TRUE(rec.HasTitle("Position attribute 'y' of widget 'b' is out of range: 2147483647"));
    EXPECT_TRUE(
        rec.HasTitle("Position attribute 'width' of widget 'b' is out of range: 2147483647"));
    EXPECT_TRUE(
        rec.HasTitle("Position attribute 'height' of widget 'b' is out of range: -1000001"));
    GUI::Widget* a = layer->getWidget("a");
    GUI::Widget* b = layer->getWidget("b");
    GUI::Widget* c = layer->getWidget("c");
    EXPECT_EQ(a->position, IPoint(0, 7));
    EXPECT_EQ(a->clientRect, IRect(0, 7, 50, 20));
    EXPECT_EQ(b->position, IPoint(5, 0));
    EXPECT_EQ(b->clientRect, IRect(5, 0, 0, 0));
    EXPECT_EQ(c->clientRect, IRect(-1000000, 1000000, 30, 10));

    // Input and turning about a widget's centre stay within int.
    EXPECT_TRUE(layer->MouseDown(IPoint(5, 10)));
    layer->MouseMove(IPoint(60, 60));
    layer->MouseUp(IPoint(60, 60));
    layer->UpdateRotateCenter("c");
    // The centre of "c" is x -1000000 plus half its width of 30.
    EXPECT_FLOAT_EQ(layer->centerRotation.x, -1000000.0f + 15.0f);
}

}  // namespace layertest
