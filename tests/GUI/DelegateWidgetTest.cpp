// The delegate widget: its element, what a recording target receives for each
// forwarding flag and event while the screen is unlocked or locked (by its counter
// or by a running transition), the strict reading of the press answer, a target in
// another layer, one whose layer is loaded later, and a target that outlives its
// layer.
#include <gtest/gtest.h>

#include <string>

#include "Core/GUIManager.h"
#include "GUI/DelegateWidget.h"
#include "RecordingWidget.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::RecordingWidget;

class DelegateWidgetTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        RecordingWidget::Register();
    }

    // Loads layer "B" holding the recording widget "target" with that answer.
    RecordingWidget* LoadTarget(const std::string& answer) {
        LoadLayers("<Layers><Layer name='B'><Controls><RecordingWidget name='target' answer='" +
                   answer + "'/></Controls></Layer></Layers>");
        Layer* layer = Core::GUIManager::Instance().getLayer("B");
        EXPECT_NE(layer, nullptr);
        return layer ? dynamic_cast<RecordingWidget*>(layer->getWidget("target")) : nullptr;
    }

    boost::intrusive_ptr<GUI::DelegateWidget> Delegate(const std::string& flags) {
        return Make<GUI::DelegateWidget>(
            "<DelegateWidget name='proxy' layer='B' widget='target' messagePrefix='p.' " + flags +
            "/>");
    }

    // Every event once: drawing, a press (whose answer it returns), a release, a
    // move and a wheel step of 3.
    static bool SendEvents(GUI::Widget& delegate) {
        delegate.DrawTree();
        const bool taken = delegate.MouseDownTree(IPoint(5, 5));
        delegate.MouseUpTree(IPoint(5, 5));
        delegate.MouseMoveTree(IPoint(6, 6));
        delegate.MouseWheelTree(3);
        return taken;
    }
};

TEST_F(DelegateWidgetTest, ReadsItsElement) {
    auto delegate = Delegate("Draw='true' MouseWheel='1'");
    EXPECT_EQ(delegate->GetTargetLayerName(), "B");
    EXPECT_EQ(delegate->GetWidgetName(), "target");
    EXPECT_EQ(delegate->GetMessagePrefix(), "p.");

    testsupport::ReportRecorder reports;
    auto bare = Make<GUI::DelegateWidget>("<DelegateWidget name='bare'/>");
    ASSERT_EQ(reports.Count(), 3u);
    EXPECT_EQ(reports.Reports()[0].message, "Attribute 'layer' doesn't exist");
    EXPECT_EQ(reports.Reports()[1].message, "Attribute 'widget' doesn't exist");
    EXPECT_EQ(reports.Reports()[2].message, "Attribute 'messagePrefix' doesn't exist");
    EXPECT_EQ(bare->GetTargetLayerName(), "");
}

TEST_F(DelegateWidgetTest, ForwardsByFlagWhileTheScreenIsUnlocked) {
    RecordingWidget* target = LoadTarget("true");
    ASSERT_NE(target, nullptr);
    LoadLayers("<Layers><Layer name='arriving'/></Layers>");
    const std::string all =
        "Draw='true' MouseDown='true' MouseUp='true' MouseMove='true' MouseWheel='true'";
    enum Lock { kUnlocked, kLockCounter, kTransition };
    struct Case {
        const char* name;
        std::string flags;
        Lock lock;
        std::string received;
        bool taken;
    } cases[] = {
        {"all, unlocked", all, kUnlocked,
         "p.Draw ?p.MouseDown p.MouseUp p.MouseMove p.MouseWheel/3", true},
        {"all, locked", all, kLockCounter, "", false},
        {"all, in a transition", all, kTransition, "", false},
        {"none", "", kUnlocked, "", false},
        {"no Draw", "MouseUp='yes' MouseWheel='1'", kUnlocked, "p.MouseUp p.MouseWheel/3", false},
        {"press only", "MouseDown='true'", kUnlocked, "?p.MouseDown", true},
        {"draw and move", "Draw='true' MouseMove='true' MouseDown='false'", kUnlocked,
         "p.Draw p.MouseMove", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = Delegate(c.flags);
        if (c.lock == kLockCounter) {
            Screen().Lock();
        } else if (c.lock == kTransition) {
            Screen().appendLayer(std::string("arriving"), "", 0x80);
        }
        ASSERT_EQ(Screen().isLocked(), c.lock != kUnlocked);
        EXPECT_EQ(SendEvents(*delegate), c.taken);
        EXPECT_EQ(target->TakeReceived(), c.received);
        if (c.lock == kLockCounter) {
            Screen().Unlock();
        } else if (c.lock == kTransition) {
            Screen().Update(1.0f);
            // Unlocked again, the same delegate forwards.
            EXPECT_EQ(SendEvents(*delegate), true);
            EXPECT_EQ(target->TakeReceived(),
                      "p.Draw ?p.MouseDown p.MouseUp p.MouseMove p.MouseWheel/3");
        }
    }
}

// The target's answer is read strictly: "true" takes the press, "false" does not,
// anything else does not after a failed check.
TEST_F(DelegateWidgetTest, PressAnswerIsReadStrictly) {
    RecordingWidget* target = LoadTarget("");
    ASSERT_NE(target, nullptr);
    auto delegate = Delegate("MouseDown='true'");
    struct Case {
        const char* answer;
        bool taken;
        size_t reports;
    } cases[] = {{"true", true, 0}, {"false", false, 0}, {"", false, 1}, {"yes", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        target->answer = c.answer;
        testsupport::ReportRecorder reports;
        EXPECT_EQ(delegate->MouseDownTree(IPoint(0, 0)), c.taken);
        ASSERT_EQ(reports.Count(), c.reports);
        if (c.reports) {
            EXPECT_EQ(reports.Last().message, "false");
        }
        EXPECT_EQ(target->TakeReceived(), "?p.MouseDown");
    }
}

// A delegate in layer "A" aimed at layer "B" keeps its own target layer when "A"
// adds it, and its presses through the screen reach the target in "B".
TEST_F(DelegateWidgetTest, DelegateInOneLayerForwardsToAnother) {
    RecordingWidget* target = LoadTarget("true");
    ASSERT_NE(target, nullptr);
    Layer* a = ShowLayer(
        "<Layer name='A'><Controls><DelegateWidget name='proxy' layer='B' widget='target' "
        "messagePrefix='a.' MouseDown='true' MouseUp='true'><position x='0' y='0' width='20' "
        "height='20'/></DelegateWidget></Controls></Layer>");
    ASSERT_NE(a, nullptr);
    auto* delegate = dynamic_cast<GUI::DelegateWidget*>(a->getWidget("proxy"));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->GetLayerName(), "A");
    EXPECT_EQ(delegate->GetTargetLayerName(), "B");
    Click(IPoint(5, 5));
    EXPECT_EQ(target->TakeReceived(), "?a.MouseDown a.MouseUp");
    EXPECT_EQ(delegate->GetDelegate(), target);
}

// The target is looked up at the first event: while its layer or the widget is
// missing each event reports it and does nothing; a layer loaded later is found.
TEST_F(DelegateWidgetTest, TargetLoadedAfterTheDelegateIsFoundAtTheFirstEvent) {
    auto delegate = Delegate("Draw='true' MouseDown='true'");
    {
        testsupport::ReportRecorder reports;
        EXPECT_FALSE(delegate->MouseDownTree(IPoint(0, 0)));
        delegate->DrawTree();
        ASSERT_EQ(reports.Count(), 2u);
        EXPECT_EQ(reports.Reports()[0].message, "layer != NULL");
        EXPECT_EQ(reports.Reports()[1].message, "layer != NULL");
        EXPECT_EQ(delegate->GetDelegate(), nullptr);
    }
    LoadLayers(
        "<Layers><Layer name='B'><Controls><Panel name='other'/></Controls></Layer></Layers>");
    {
        testsupport::ReportRecorder reports;
        EXPECT_FALSE(delegate->MouseDownTree(IPoint(0, 0)));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message, "_cachedWidget != NULL");
    }
    Core::GUIManager::Instance().UnloadAll();
    RecordingWidget* target = LoadTarget("true");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(delegate->MouseDownTree(IPoint(0, 0)));
    delegate->DrawTree();
    EXPECT_EQ(target->TakeReceived(), "?p.MouseDown p.Draw");
}

// Once found, the target is held: unloading its layer does not leave the delegate
// with a dead widget.
TEST_F(DelegateWidgetTest, HeldTargetOutlivesItsLayer) {
    RecordingWidget* target = LoadTarget("true");
    ASSERT_NE(target, nullptr);
    auto delegate = Delegate("MouseDown='true' MouseWheel='true'");
    EXPECT_TRUE(delegate->MouseDownTree(IPoint(0, 0)));
    Core::GUIManager::Instance().UnloadAll();
    EXPECT_TRUE(delegate->MouseDownTree(IPoint(0, 0)));
    delegate->MouseWheelTree(-2);
    EXPECT_EQ(delegate->GetDelegate(), target);
    EXPECT_EQ(target->TakeReceived(), "?p.MouseDown ?p.MouseDown p.MouseWheel/-2");
}

// A delegate aimed at itself holds no counted reference to itself, so its layer
// still releases it (the leak checker would see it otherwise); its own empty answer
// to the press question is a failed check.
TEST_F(DelegateWidgetTest, DelegateAimedAtItselfIsReleasedWithItsLayer) {
    LoadLayers(
        "<Layers><Layer name='self'><Controls><DelegateWidget name='proxy' layer='self' "
        "widget='proxy' messagePrefix='s.' MouseDown='true'/></Controls></Layer></Layers>");
    Layer* layer = Core::GUIManager::Instance().getLayer("self");
    ASSERT_NE(layer, nullptr);
    GUI::Widget::HardPtr delegate(layer->getWidget("proxy"));
    ASSERT_NE(delegate, nullptr);
    testsupport::ReportRecorder reports;
    EXPECT_FALSE(delegate->MouseDownTree(IPoint(0, 0)));
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(delegate->counter_, 2);
    Core::GUIManager::Instance().UnloadAll();
    EXPECT_EQ(delegate->counter_, 1);
}

}  // namespace
