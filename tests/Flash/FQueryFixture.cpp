/*
 * Implements the fquery test objects and tree builders. The clip and the recording sprite write
 * each call to the shared journal before acting. NewClip, NewText and NewRecordingSprite share one
 * template that names the object, registers it with the mark-sweep collector and returns the
 * requested interface part. SpriteUnder and LeafUnder build on NewSprite and NewLeaf and attach
 * the result only when a parent is given. NamesOf turns a selection back into names so tests can
 * compare it.
 */
#include "FQueryFixture.h"

namespace flashtest {

int FQueryClip::gotoFrame(int frame) {
    TheJournal().calls.push_back(getName() + " gotoFrame " + std::to_string(frame));
    // The frame is stored as given, without a check against _frames, and is returned as the new
    // current frame.
    _frame = frame;
    return _frame;
}

int FQueryClip::gotoLabel(const std::string& label) {
    TheJournal().calls.push_back(getName() + " gotoLabel " + label);
    // Only the journal line is written; the current frame stays as it was and is returned.
    return _frame;
}

void FQueryClip::setPlayback(bool playing) {
    // Written as "play 1" or "play 0"; the playback state itself is not kept.
    TheJournal().calls.push_back(getName() + " play " + std::to_string(playing ? 1 : 0));
}

IFlashDisplayObject* FQueryRecordingSprite::removeChildAt(int index) {
    // Logged before the base removal runs, so the line is there whatever the base does with the
    // index.
    TheJournal().calls.push_back(getName() + " removeChildAt " + std::to_string(index));
    return FlashSprite::removeChildAt(index);
}

namespace {

template <class Live, class Interface>
Interface* NewFQueryObject(const std::string& name, Live* object) {
    object->setName(name);
    // Registered with the collector alone, as NewLeaf and NewSprite do, so the fixture's final
    // pass frees it.
    FlashMarkSweep::registerObject(GCRefOf(object));
    // The cast picks the requested interface part of the live class, which has two interface
    // parts.
    return static_cast<Interface*>(object);
}

}  // namespace

IFlashDisplayObject* NewClip(const std::string& name, int frames) {
    return NewFQueryObject<LiveClip, IFlashMovieClip>(name, new LiveClip(frames));
}

IFlashDisplayObject* NewText(const std::string& name) {
    return NewFQueryObject<LiveText, IFlashText>(name, new LiveText());
}

IFlashSprite* NewRecordingSprite(const std::string& name) {
    return NewFQueryObject<LiveRecordingSprite, IFlashSprite>(name, new LiveRecordingSprite());
}

IFlashSprite* SpriteUnder(IFlashSprite* parent, const std::string& name) {
    // NewSprite's object goes through S to its IFlashSprite part before addChild sees it.
    IFlashSprite* sprite = S(NewSprite(name));
    if (parent != nullptr) {
        parent->addChild(sprite);
    }
    return sprite;
}

IFlashDisplayObject* LeafUnder(IFlashSprite* parent, const std::string& name) {
    IFlashDisplayObject* leaf = D(NewLeaf(name));
    if (parent != nullptr) {
        parent->addChild(leaf);
    }
    return leaf;
}

std::vector<std::string> NamesOf(const fquery::FQuerySelector& selection) {
    std::vector<std::string> names;
    // The names keep the selection's order, so tests can compare them as an ordered list.
    for (int i = 0; i < selection.size(); ++i) {
        names.push_back(selection.at(i)->getName());
    }
    return names;
}

}  // namespace flashtest
