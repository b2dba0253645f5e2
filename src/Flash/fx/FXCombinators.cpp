// The fx combinators: sequences, parallel pairs, time limits, repetition, timed
// effects, guards, discards and the zero and one combinators.
#include "Flash/fx/FXCombinators.h"

#include <algorithm>
#include <unordered_set>

#include "Core/GUIManager.h"
#include "Core/Message.h"
#include "Utils/Checks.h"

namespace fx {

namespace {

// A time that is not positive (or not a number) counts as none.
float NonNegativeFxTime(float time) {
    return time > 0.0f ? time : 0.0f;
}

// Updates a composite's child slot: the child is held for the call, and its
// continuation replaces it unless a stop from inside replaced the child meanwhile,
// in which case what is stored now stands.
void UpdateFxChildSlot(FXPtr& slot, float& dt) {
    const FXPtr child = slot;
    FXPtr next = child->update(dt);
    if (slot == child) {
        slot = std::move(next);
    }
}

// Stops a composite's child slot likewise.
void StopFxChildSlot(FXPtr& slot) {
    const FXPtr child = slot;
    FXPtr next = child->stop();
    if (slot == child) {
        slot = std::move(next);
    }
}

// What stands in a pair's place (sequence or parallel pair): the pair while both
// parts are left, else the part that is left, else nothing.
FXPtr FxPairContinuation(FlashFXCombinator* pair, const FXPtr& first, const FXPtr& second) {
    if (first && second) {
        return FXPtr(pair);
    }
    return first ? first : second;
}

// Stops both parts of a pair, first part first.
FXPtr StopFxPair(FlashFXCombinator* pair, FXPtr& first, FXPtr& second) {
    if (first) {
        StopFxChildSlot(first);
    }
    if (second) {
        StopFxChildSlot(second);
    }
    return FxPairContinuation(pair, first, second);
}

template <typename Pair>
FXPtr CloneFxPair(const FXPtr& first, const FXPtr& second) {
    // First part first: clones of scripted parts run their code in tree order.
    const FXPtr firstClone = first ? first->clone() : FXPtr();
    const FXPtr secondClone = second ? second->clone() : FXPtr();
    return FXPtr(new Pair(firstClone, secondClone));
}

void CollectFxPair(const FXPtr& first, const FXPtr& second, std::vector<FlashFXCombinator*>& out) {
    if (first) {
        out.push_back(first.get());
    }
    if (second) {
        out.push_back(second.get());
    }
}

}  // namespace

void FlashFXCombinator::collectChildren(std::vector<FlashFXCombinator*>&) const {}

bool HoldsCombinator(const FlashFXCombinator* root, const FlashFXCombinator* node) {
    if (root == nullptr || node == nullptr) {
        return false;
    }
    // Trees share subtrees, so each node is looked at once; the walk keeps its own
    // stack, since appended sequences nest deeply.
    std::vector<FlashFXCombinator*> open;
    std::unordered_set<const FlashFXCombinator*> seen;
    open.push_back(const_cast<FlashFXCombinator*>(root));
    while (!open.empty()) {
        FlashFXCombinator* current = open.back();
        open.pop_back();
        if (current == node) {
            return true;
        }
        if (seen.insert(current).second) {
            current->collectChildren(open);
        }
    }
    return false;
}

HeldDisplayObject::HeldDisplayObject(IFlashDisplayObject* object)
    : _object(object != nullptr && object->getMark() != IGCRef::kDeadMark ? object : nullptr) {
    AddRefIfAlive(_object);
}

HeldDisplayObject::~HeldDisplayObject() {
    reset();
}

void HeldDisplayObject::reset() {
    IFlashDisplayObject* object = _object;
    _object = nullptr;
    ReleaseIfAlive(object);
}

// Sequence.

FlashFXSeq::FlashFXSeq(const FXPtr& first, const FXPtr& second) : _first(first), _second(second) {}

FXPtr FlashFXSeq::update(float& dt) {
    if (_first) {
        UpdateFxChildSlot(_first, dt);
        if (_first) {
            return FXPtr(this);
        }
    }
    // The first part has ended: the second starts with its leftover, and the
    // sequence hands its place in the tree to the second part.
    if (_second) {
        UpdateFxChildSlot(_second, dt);
    }
    return _second;
}

FXPtr FlashFXSeq::stop() {
    return StopFxPair(this, _first, _second);
}

FXPtr FlashFXSeq::clone() {
    return CloneFxPair<FlashFXSeq>(_first, _second);
}

void FlashFXSeq::collectChildren(std::vector<FlashFXCombinator*>& out) const {
    CollectFxPair(_first, _second, out);
}

FXPtr Seq(const FXPtr& first, const FXPtr& second) {
    FlashFXSeq* sequence = dynamic_cast<FlashFXSeq*>(first.get());
    if (sequence == nullptr) {
        return FXPtr(new FlashFXSeq(first, second));
    }
    // The sequence would hold itself: a cycle of counted references that is never
    // freed and whose update never ends.
    const bool makesCycle = HoldsCombinator(second.get(), sequence);
    Assert2(!makesCycle, "combinator cycle");
    if (makesCycle) {
        return FXPtr();
    }
    sequence->_second = FXPtr(new FlashFXSeq(sequence->_second, second));
    return first;
}

// Parallel pair.

FlashFXPar::FlashFXPar(const FXPtr& first, const FXPtr& second) : _first(first), _second(second) {}

FXPtr FlashFXPar::update(float& dt) {
    float firstLeft = dt;
    float secondLeft = dt;
    if (_first) {
        UpdateFxChildSlot(_first, firstLeft);
    }
    if (_second) {
        UpdateFxChildSlot(_second, secondLeft);
    }
    if (_first || _second) {
        return FxPairContinuation(this, _first, _second);
    }
    // Both ended: the one that ended last decides.
    dt = std::min(firstLeft, secondLeft);
    return FXPtr();
}

FXPtr FlashFXPar::stop() {
    return StopFxPair(this, _first, _second);
}

FXPtr FlashFXPar::clone() {
    return CloneFxPair<FlashFXPar>(_first, _second);
}

void FlashFXPar::collectChildren(std::vector<FlashFXCombinator*>& out) const {
    CollectFxPair(_first, _second, out);
}

// Time limit.

FlashFXTimed::FlashFXTimed(const FXPtr& inner, float time, bool fillTime)
    : _inner(inner), _remaining(NonNegativeFxTime(time)), _fillTime(fillTime) {}

FXPtr FlashFXTimed::update(float& dt) {
    float slice = dt > _remaining ? _remaining : dt;
    dt -= slice;
    _remaining -= slice;
    if (_inner) {
        UpdateFxChildSlot(_inner, slice);
        if (!_fillTime) {
            dt += slice;
        }
    }
    if (_remaining <= 0.0f) {
        // An inner still running is let go without its finishing action.
        _inner.reset();
        return FXPtr();
    }
    if (!_inner && !_fillTime) {
        return FXPtr();
    }
    return FXPtr(this);
}

FXPtr FlashFXTimed::stop() {
    if (_inner) {
        StopFxChildSlot(_inner);
        _inner.reset();
    }
    return FXPtr();
}

FXPtr FlashFXTimed::clone() {
    return FXPtr(new FlashFXTimed(_inner ? _inner->clone() : FXPtr(), _remaining, _fillTime));
}

void FlashFXTimed::collectChildren(std::vector<FlashFXCombinator*>& out) const {
    if (_inner) {
        out.push_back(_inner.get());
    }
}

// Repetition.

FlashFXFixpoint::FlashFXFixpoint(const FXPtr& body)
    : _current(body), _next(body ? body->clone() : FXPtr()) {}

FlashFXFixpoint::FlashFXFixpoint(const FXPtr& current, const FXPtr& next)
    : _current(current), _next(next) {}

FXPtr FlashFXFixpoint::update(float& dt) {
    if (dt < 0.0f) {
        return FXPtr(this);
    }
    for (;;) {
        if (!_current) {
            return FXPtr();
        }
        const float dtFix = dt;
        const FXPtr run = _current;
        FXPtr next = run->update(dt);
        if (_current != run) {
            // Stopped from inside the run: no further run starts.
            return _current ? FXPtr(this) : FXPtr();
        }
        _current = std::move(next);
        if (_current) {
            return FXPtr(this);
        }
        // A run that used no time would repeat for ever within this update.
        Assert2(dtFix > dt, "Non-decreasing combinator under fixpoint");
        if (!(dtFix > dt)) {
            return FXPtr();
        }
        // The next run takes the copy that never ran, and a fresh copy is made
        // before it starts.
        _current = _next;
        _next = _current ? _current->clone() : FXPtr();
        if (!(dt >= 0.0f)) {
            return FXPtr(this);
        }
    }
}

FXPtr FlashFXFixpoint::stop() {
    if (_current) {
        StopFxChildSlot(_current);
        _current.reset();
    }
    return FXPtr();
}

FXPtr FlashFXFixpoint::clone() {
    const FXPtr current = _current ? _current->clone() : FXPtr();
    const FXPtr next = _next ? _next->clone() : FXPtr();
    return FXPtr(new FlashFXFixpoint(current, next));
}

void FlashFXFixpoint::collectChildren(std::vector<FlashFXCombinator*>& out) const {
    if (_current) {
        out.push_back(_current.get());
    }
    if (_next) {
        out.push_back(_next.get());
    }
}

// Timed effect.

FlashFXEffectorLocal::FlashFXEffectorLocal(const FXEffectPtr& effect, float duration)
    : _effect(effect),
      _remaining(NonNegativeFxTime(duration)),
      _duration(NonNegativeFxTime(duration)) {}

FlashFXEffectorLocal::FlashFXEffectorLocal(const FXEffectPtr& effect, float remaining,
                                           float duration)
    : _effect(effect), _remaining(remaining), _duration(duration) {}

FXPtr FlashFXEffectorLocal::update(float& dt) {
    const float used = dt > _remaining ? _remaining : dt;
    dt -= used;
    _remaining -= used;
    const float progress =
        _duration == 0.0f || _remaining <= 0.0f ? 1.0f : 1.0f - _remaining / _duration;
    if (_effect) {
        const FXEffectPtr effect = _effect;
        effect->apply(progress);
    }
    return _remaining <= 0.0f ? FXPtr() : FXPtr(this);
}

FXPtr FlashFXEffectorLocal::stop() {
    return FXPtr();
}

FXPtr FlashFXEffectorLocal::clone() {
    return FXPtr(new FlashFXEffectorLocal(_effect, _remaining, _duration));
}

// Guards.

bool DisplayObjectAliveCondition::operator()(IFlashDisplayObject* object) const {
    if (object == nullptr) {
        return false;
    }
    IFlashDisplayObject* root = object->getRoot();
    return root != nullptr && root->getName() == "stage";
}

template class FlashFXGuard<DisplayObjectAliveCondition>;

FlashFXLayerGuard::FlashFXLayerGuard(const std::string& layerName, const FXPtr& inner)
    : _inner(inner), _layerName(layerName), _watching(false) {
    // The registry logs an unknown name itself.
    if (Layer* layer = Core::GUIManager::Instance().getLayer(layerName)) {
        _watching = true;
        Connect(layer);
    } else {
        _inner.reset();
    }
}

void FlashFXLayerGuard::OnLayerMessage(const Message& message) {
    if (_watching && message.getPublisher() == _layerName && message.getData() == "Deinit") {
        // Stopping may run scripts that let go of the tree holding this guard.
        const FXPtr self(this);
        FXPtr dropped = stop();
    }
}

FXPtr FlashFXLayerGuard::update(float& dt) {
    if (!_inner) {
        return FXPtr();
    }
    UpdateFxChildSlot(_inner, dt);
    if (_inner) {
        return FXPtr(this);
    }
    forgetLayer();
    return FXPtr();
}

FXPtr FlashFXLayerGuard::stop() {
    if (_inner) {
        FXPtr taken;
        taken.swap(_inner);
        forgetLayer();
        FXPtr dropped = taken->stop();
    }
    return FXPtr();
}

FXPtr FlashFXLayerGuard::clone() {
    if (!_watching) {
        return FXPtr();
    }
    return FXPtr(new FlashFXLayerGuard(_layerName, _inner ? _inner->clone() : FXPtr()));
}

void FlashFXLayerGuard::collectChildren(std::vector<FlashFXCombinator*>& out) const {
    if (_inner) {
        out.push_back(_inner.get());
    }
}

void FlashFXLayerGuard::forgetLayer() {
    DisconnectAll();
    _watching = false;
}

// Discard.

FlashFXDiscard::FlashFXDiscard(IFlashDisplayObject* object) : _object(object) {}

FXPtr FlashFXDiscard::update(float&) {
    return stop();
}

FXPtr FlashFXDiscard::stop() {
    IFlashDisplayObject* object = _object.get();
    if (object == nullptr) {
        return FXPtr();
    }
    IFlashSprite* parent = object->getParent();
    IFlashSprite* sprite = parent != nullptr ? parent->asSprite() : nullptr;
    if (sprite != nullptr) {
        // Still counted while its "removed" handlers run.
        sprite->removeChild(object);
        _object.reset();
    }
    return FXPtr();
}

FXPtr FlashFXDiscard::clone() {
    return FXPtr(this);
}

// Zero and one.

FXPtr FlashFXZero::update(float&) {
    return FXPtr();
}

FXPtr FlashFXZero::stop() {
    return FXPtr();
}

FXPtr FlashFXZero::clone() {
    return FXPtr(this);
}

FXPtr FlashFXOne::update(float&) {
    return FXPtr(this);
}

FXPtr FlashFXOne::stop() {
    return FXPtr();
}

FXPtr FlashFXOne::clone() {
    return FXPtr(this);
}

const FXPtr& GlobalFXZero() {
    static const FXPtr zero(new FlashFXZero());
    return zero;
}

const FXPtr& GlobalFXOne() {
    static const FXPtr one(new FlashFXOne());
    return one;
}

}  // namespace fx
