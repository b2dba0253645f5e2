// The sounds of the buttons on OpenAL Soft's null device: the smooth button's
// "ButtonClick" on an accepted press and "ButtonOnMouse" once per arrival (none
// with "noUseSound"), and the old-style button's own over and press samples, seen
// as the sound system's entries.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Core/ResourceManager.h"
#include "GUI/Button.h"
#include "GUI/SmoothButton.h"
#include "MM/AudioManager.h"
#include "MM/AudioResource.h"
#include "Support/LogRecorder.h"
#include "Support/OggVorbis.h"
#include "Support/WidgetKit.h"

namespace {

class ButtonSoundsTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        MM::AudioManager& audio = MM::AudioManager::Instance();
        audio.Init();
        // Entries stay listed: nothing updates them away.
        audio.StopUpdateThread();
        ASSERT_FALSE(audio.IsContextMissing()) << "no OpenAL device (ALSOFT_DRIVERS=null?)";
        const std::vector<uint8_t> tone = testsupport::OggTone(1, 8000, 0.25f);
        WriteFile("sounds/tone.ogg", std::string(tone.begin(), tone.end()));
        for (const char* name : {"ButtonClick", "ButtonOnMouse"}) {
            ResourceManager::Instance().Add<MM::AudioResource>(new MM::AudioResource(
                name, "sounds/tone.ogg", MM::AudioResource::OnDemand, 100, 1.0f, 0, 0.0f, true));
        }
        AddTexture("normal", 20, 20, kGrey);
        AddTexture("pressed", 20, 20, kRed);
    }

    void TearDown() override {
        MM::AudioManager::Instance().Shutdown();
        ResourceManager::Instance().RemoveAllOfType(typeid(MM::AudioResource));
        testsupport::WidgetKit::TearDown();
    }

    // How many entries of the sound system play the resource.
    int Playing(const std::string& resource) {
        testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
        log.Clear();
        MM::AudioManager::Instance().LogSamples();
        int count = 0;
        for (const std::string& line : log.Take(Log::INFO)) {
            const std::string needle = "resource=" + resource;
            const size_t at = line.find(needle);
            if (at != std::string::npos &&
                (at + needle.size() == line.size() || line[at + needle.size()] == ',' ||
                 line[at + needle.size()] == ' ')) {
                ++count;
            }
        }
        return count;
    }
};

TEST_F(ButtonSoundsTest, SmoothButtonClicksAndGreetsEachArrival) {
    auto button = Make<GUI::SmoothButton>(
        "<Button><position x='10' y='10'/><state normal='normal' pressed='pressed'/></Button>");
    button->MouseMove(IPoint(15, 15));
    button->MouseMove(IPoint(16, 16));
    EXPECT_EQ(Playing("ButtonOnMouse"), 1);
    EXPECT_EQ(Playing("ButtonClick"), 0);
    button->MouseDown(IPoint(16, 16));
    EXPECT_EQ(Playing("ButtonClick"), 1);
    // While pressed, coming back over the button is no new arrival.
    button->MouseMove(IPoint(60, 60));
    button->MouseMove(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonOnMouse"), 1);
    button->MouseUp(IPoint(60, 60));
    button->MouseMove(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonOnMouse"), 2);
    // A refused press is silent.
    button->MouseDown(IPoint(60, 60));
    button->AcceptMessage(Message("Disable"));
    button->MouseDown(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonClick"), 1);
}

TEST_F(ButtonSoundsTest, NoUseSoundIsSilent) {
    auto button = Make<GUI::SmoothButton>(
        "<Button><position x='10' y='10'/><state normal='normal' pressed='pressed'/>"
        "<noUseSound/></Button>");
    button->MouseMove(IPoint(15, 15));
    button->MouseDown(IPoint(15, 15));
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonOnMouse"), 0);
    EXPECT_EQ(Playing("ButtonClick"), 0);
}

TEST_F(ButtonSoundsTest, OldButtonPlaysItsOwnSamples) {
    auto button = Make<GUI::Button>(
        "<OldButton signal='input'><position x='10' y='10'/>"
        "<sample over='ButtonOnMouse' press='ButtonClick'/>"
        "<state normal='normal' pressed='pressed'/></OldButton>");
    button->MouseMove(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonOnMouse"), 1);
    button->MouseDown(IPoint(15, 15));
    button->MouseUp(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonClick"), 1);

    // Without samples, and with a name that is no sound resource, nothing plays.
    auto quiet = Make<GUI::Button>(
        "<OldButton signal='input'><position x='10' y='10'/><sample press='Nothing'/>"
        "<state normal='normal' pressed='pressed'/></OldButton>");
    quiet->MouseMove(IPoint(15, 15));
    quiet->MouseDown(IPoint(15, 15));
    EXPECT_EQ(Playing("ButtonOnMouse"), 1);
    EXPECT_EQ(Playing("ButtonClick"), 1);
    EXPECT_EQ(Playing("Nothing"), 0);
}

}  // namespace
