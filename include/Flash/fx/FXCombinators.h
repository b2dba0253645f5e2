// The fx combinators: small reference-counted nodes from which scripts compose the
// tweens of display objects, and the control combinators built on them.
//
// Every combinator follows one protocol:
//   update(dt)  advances it by at most dt seconds and returns its continuation: the
//               combinator itself while it runs, a combinator that replaces it (a
//               composite may hand over to a child), or empty once it has finished.
//               On return dt holds the part of the budget it did not use; callers
//               read that leftover only when the result is empty.
//   stop()      ends it early, running its finishing actions (a discard removes its
//               object, a layer guard disconnects) and stopping its children; a
//               timed effect stays where it is. Returns the continuation after
//               stopping (empty except for sequences, pairs and guards, which pass on
//               what their children return).
//   clone()     a combinator in the same state for an independent run; composites
//               clone their children, stateless combinators return themselves.
//
// A composite stores the continuation of each child it updates or stops in place of
// that child, so finished subtrees are freed as soon as their owner replaced them.
// It holds the child it calls by a local reference for the call: a stop or kill
// from inside (a script run by the tree) never frees a combinator whose call is
// still running, and a composite whose child was replaced meanwhile goes on with
// what is stored now. An empty child (a script's nil) counts as a child that has
// finished in zero time. A tree never contains itself: appending a sequence into a
// tree that holds it is refused (Seq).
//
// Display objects are counted with AddRefIfAlive and given back with ReleaseIfAlive
// (HeldDisplayObject), so an object a running combinator holds is a root for the
// collector.
//
// Main thread only; no locks. Depends on RefCounter, the display-object interfaces,
// the effects (FlashFXEffectCombinator), LayerHandler and the GUI manager (layer
// guards), and the checks.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fx/FlashFXEffectCombinator.h"
#include "Layer/LayerHandler.h"
#include "RefCounter.h"

namespace fx {

class FlashFXCombinator;
using FXPtr = boost::intrusive_ptr<FlashFXCombinator>;

class FlashFXCombinator : public virtual RefCounter {
public:
    virtual FXPtr update(float& dt) = 0;
    virtual FXPtr stop() = 0;
    virtual FXPtr clone() = 0;
    // Appends the combinators this one holds as children (none for a leaf).
    virtual void collectChildren(std::vector<FlashFXCombinator*>& out) const;
};

// Whether node is root or lies anywhere in root's tree.
bool HoldsCombinator(const FlashFXCombinator* root, const FlashFXCombinator* node);

// A display object counted while held. An object the collector has already
// declared dead is neither counted nor kept: it is held as null.
class HeldDisplayObject {
public:
    explicit HeldDisplayObject(IFlashDisplayObject* object = nullptr);
    ~HeldDisplayObject();
    HeldDisplayObject(const HeldDisplayObject&) = delete;
    HeldDisplayObject& operator=(const HeldDisplayObject&) = delete;

    IFlashDisplayObject* get() const { return _object; }
    // Gives the object back (ReleaseIfAlive) and holds nothing.
    void reset();

private:
    IFlashDisplayObject* _object;
};

// first, then second: the second part starts in the frame the first ends, with the
// time it left over, and the sequence drops out of the tree.
class FlashFXSeq : public FlashFXCombinator {
public:
    FlashFXSeq(const FXPtr& first, const FXPtr& second);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
    void collectChildren(std::vector<FlashFXCombinator*>& out) const override;

private:
    friend FXPtr Seq(const FXPtr& first, const FXPtr& second);
    FXPtr _first;
    FXPtr _second;
};

// A sequence of first and second. When first is itself a sequence node, second is
// appended to it in place (its second part becomes the sequence of the old second
// part and second) and first is returned, so every holder of that node, a running
// effect among them, sees the longer sequence. An append that would make the
// sequence part of itself is a failed check ("combinator cycle"): nothing changes
// and the result is empty.
FXPtr Seq(const FXPtr& first, const FXPtr& second);

// first and second side by side, each with the whole budget. Once one has ended the
// pair drops out in favour of the other; when both end in one update, the leftover
// is the smaller of theirs.
class FlashFXPar : public FlashFXCombinator {
public:
    FlashFXPar(const FXPtr& first, const FXPtr& second);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
    void collectChildren(std::vector<FlashFXCombinator*>& out) const override;

private:
    FXPtr _first;
    FXPtr _second;
};

// A time limit of `remaining` seconds over inner (which may be empty). Without
// fillTime it ends when inner ends or its time is up, leaving what inner did not use;
// with fillTime it lasts exactly its time. An inner still running when the time is
// up is released without being stopped. A negative time counts as 0.
class FlashFXTimed : public FlashFXCombinator {
public:
    FlashFXTimed(const FXPtr& inner, float time, bool fillTime);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
    void collectChildren(std::vector<FlashFXCombinator*>& out) const override;

private:
    FXPtr _inner;
    float _remaining;
    bool _fillTime;
};

// Runs its combinator again and again, each run with the time the one before left
// over; every run after the first uses a copy cloned from a copy that never ran. It
// never ends by itself. A run that ends without using time is a failed check
// ("Non-decreasing combinator under fixpoint"), after which the repetition ends.
class FlashFXFixpoint : public FlashFXCombinator {
public:
    explicit FlashFXFixpoint(const FXPtr& body);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
    void collectChildren(std::vector<FlashFXCombinator*>& out) const override;

private:
    FlashFXFixpoint(const FXPtr& current, const FXPtr& next);
    FXPtr _current;
    FXPtr _next;
};

// Applies effect over duration seconds, at progress 1 - remaining / duration (1 when
// the duration is 0) at every update, a zero-time one included; the last update
// applies exactly 1. Stopping leaves the properties where they are. Clones share the
// effect. A negative duration counts as 0.
class FlashFXEffectorLocal : public FlashFXCombinator {
public:
    FlashFXEffectorLocal(const FXEffectPtr& effect, float duration);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;

private:
    FlashFXEffectorLocal(const FXEffectPtr& effect, float remaining, float duration);
    FXEffectPtr _effect;
    float _remaining;
    float _duration;
};

// Holds for an object whose root (the top of its parents) is named exactly "stage".
struct DisplayObjectAliveCondition {
    bool operator()(IFlashDisplayObject* object) const;
};

// Runs inner while the condition holds for object; once it does not, stops inner and
// ends in the same update, leaving the whole budget.
template <class Condition>
class FlashFXGuard : public FlashFXCombinator {
public:
    FlashFXGuard(IFlashDisplayObject* object, const FXPtr& inner)
        : _inner(inner), _object(object) {}

    FXPtr update(float& dt) override {
        if (!_inner) {
            return FXPtr();
        }
        const FXPtr child = _inner;
        if (!Condition()(_object.get())) {
            FXPtr dropped = child->stop();
            if (_inner == child) {
                _inner.reset();
            }
            return FXPtr();
        }
        FXPtr next = child->update(dt);
        if (_inner == child) {
            _inner = next;
        }
        return _inner ? FXPtr(this) : FXPtr();
    }

    FXPtr stop() override {
        if (!_inner) {
            return FXPtr();
        }
        const FXPtr child = _inner;
        FXPtr next = child->stop();
        if (_inner != child) {
            // Replaced meanwhile: what is stored now is the guard's state.
            next = _inner;
        }
        _inner.reset();
        return next;
    }

    FXPtr clone() override {
        return FXPtr(new FlashFXGuard(_object.get(), _inner ? _inner->clone() : FXPtr()));
    }

    void collectChildren(std::vector<FlashFXCombinator*>& out) const override {
        if (_inner) {
            out.push_back(_inner.get());
        }
    }

private:
    FXPtr _inner;
    HeldDisplayObject _object;
};

extern template class FlashFXGuard<DisplayObjectAliveCondition>;

// Runs inner while the layer of that name stays initialised: the layer's "Deinit"
// notice stops inner, and the guard ends at its next update. A layer name the GUI
// manager does not know (it logs "Layer <name> not found!") releases inner at once,
// and the guard ends at its first update. The guard follows the layer by name and
// never touches the layer itself, which may go before it.
class FlashFXLayerGuard : public FlashFXCombinator, public LayerHandler {
public:
    FlashFXLayerGuard(const std::string& layerName, const FXPtr& inner);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
    void collectChildren(std::vector<FlashFXCombinator*>& out) const override;
    void OnLayerMessage(const Message& message) override;

private:
    void forgetLayer();

    FXPtr _inner;
    std::string _layerName;
    // Set while the guard follows its layer.
    bool _watching;
};

// Removes object from its parent when updated (taking no time) or stopped, provided
// the parent is a sprite, and gives the object up. An object without a parent, or
// whose parent is no sprite, stays held and untouched. Clones are the same discard.
class FlashFXDiscard : public FlashFXCombinator {
public:
    explicit FlashFXDiscard(IFlashDisplayObject* object);
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;

private:
    HeldDisplayObject _object;
};

// Ends at once without using time.
class FlashFXZero : public FlashFXCombinator {
public:
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
};

// Never ends by itself and uses no time.
class FlashFXOne : public FlashFXCombinator {
public:
    FXPtr update(float& dt) override;
    FXPtr stop() override;
    FXPtr clone() override;
};

// The single zero and one combinators (the scripts' fxzero and fxone), each held by
// one reference for the whole run; built at their place in the engine's set-up order.
const FXPtr& GlobalFXZero();
const FXPtr& GlobalFXOne();

}  // namespace fx
