// Display objects and a fixture for the fquery tests: a movie clip with a fixed
// frame count that records its frame and playback calls, a text field that keeps
// its text, a sprite that records removeChildAt, and builders of small trees.
#pragma once

#include <string>
#include <vector>

#include "Flash/core/FlashMovieClip.h"
#include "Flash/fquery/fquery.h"
#include "FlashTestObjects.h"

namespace flashtest {

// A clip of a fixed number of frames; gotoFrame, gotoLabel and setPlayback are
// written to the journal ("<name> gotoFrame 3", "<name> gotoLabel x",
// "<name> play 1") and gotoFrame moves the current frame.
class FQueryClip : public FlashMovieClip {
public:
    explicit FQueryClip(int frames = 1) : _frames(frames) {}
    int countFrames() override { return _frames; }
    int gotoFrame(int frame) override;
    int gotoLabel(const std::string& label) override;
    void setPlayback(bool playing) override;
    int getCurrentFrame() override { return _frame; }

private:
    int _frames;
    int _frame = 0;
};

// A text field that keeps its text.
class FQueryText : public NullText {
public:
    void setText(const std::string& text) override { _text = text; }
    std::string getText() override { return _text; }

private:
    std::string _text;
};

// A sprite that writes "<name> removeChildAt <index>" to the journal.
class FQueryRecordingSprite : public FlashSprite {
public:
    IFlashDisplayObject* removeChildAt(int index) override;
};

using LiveClip = CPrototype<FQueryClip>;
using LiveText = CPrototype<FQueryText>;
using LiveRecordingSprite = CPrototype<FQueryRecordingSprite>;

// Registered with the collector alone, like NewLeaf and NewSprite.
IFlashDisplayObject* NewClip(const std::string& name, int frames);
IFlashDisplayObject* NewText(const std::string& name);
IFlashSprite* NewRecordingSprite(const std::string& name);

// A new sprite named name under parent (null: none), as IFlashSprite.
IFlashSprite* SpriteUnder(IFlashSprite* parent, const std::string& name);
// A new 10 × 10 leaf named name under parent.
IFlashDisplayObject* LeafUnder(IFlashSprite* parent, const std::string& name);

// The elements' names, in order.
std::vector<std::string> NamesOf(const fquery::FQuerySelector& selection);

// FlashTest that also leaves the current object as it found it.
class FQueryTest : public FlashTest {
protected:
    void TearDown() override {
        EXPECT_EQ(fquery::currentObject, nullptr);
        fquery::currentObject = nullptr;
        FlashTest::TearDown();
    }
};

}  // namespace flashtest
