// The registry of running fx trees: scripts start combinator trees with FX, which
// returns the tree's id; the frame loop advances every running tree once per frame
// (fx::UpdateEffects); scripts stop (StopFX, StopAllFX) or drop (KillFX) trees by
// id; the application's shutdown drops whatever is left (fx::ReleaseAllEffects).
//
// A tree started with FX has had its zero-time update and waits in `pending` until
// the next frame update appends it to `running`; every running tree then gets the
// whole frame time. An entry whose combinator is empty is removed at the next
// frame update; ids count from 1 and start again after StopAllFX or
// ReleaseAllEffects.
//
// Scripts that a tree runs may call back in while the registry is walking or
// stopping: the registry holds every combinator it updates or stops for the call,
// removes no entry whose call is still running (it leaves it empty, for removal),
// drops what the update of an entry stopped or killed meanwhile returns, and leaves
// alone a tree whose stop is already in progress, so a tree that stops itself never
// recurses. An exception out of a tree's update during the frame update is logged
// at ERROR and drops that tree; out of FX, StopFX and StopAllFX it goes on to the
// caller once the lists are consistent. A Lua error (Core/LuaError.h) is never
// logged here but goes on at once to the protected call that catches it, running
// no further script: StopAllFX drops the trees it has not stopped yet, as KillFX
// would.
//
// Main thread only; no lock. Depends on the combinators and the log.
#pragma once

#include <list>
#include <vector>

#include "Flash/fx/FXCombinators.h"

namespace fx {

class EffectRegistry {
public:
    struct Entry {
        int id = 0;
        // Empty: to be removed at the next frame update.
        FXPtr combinator;
        // Calls into the combinator (update, stop) still running.
        int users = 0;
        bool stopping = false;
        // Counts changes by stops and kills, so that a call still running sees
        // that its result is no longer wanted.
        unsigned changes = 0;
    };

    // The engine's registry (empty at set-up).
    static EffectRegistry& Instance();

    EffectRegistry() = default;
    EffectRegistry(const EffectRegistry&) = delete;
    EffectRegistry& operator=(const EffectRegistry&) = delete;

    // The operations behind FX, StopFX, KillFX, StopAllFX, UpdateEffects and
    // ReleaseAllEffects.
    int Start(const FXPtr& combinator);
    void Update(float dt);
    void Stop(int id);
    void Kill(int id);
    void StopAll();
    void ReleaseAll();

    // The last id handed out.
    int nextId() const { return _nextId; }
    const std::list<Entry>& running() const { return _running; }
    const std::list<Entry>& pending() const { return _pending; }

private:
    // The entry of that id that still has a combinator: pending first, then running.
    Entry* findLive(int id);
    // From it on, removes the entries whose calls are over and empties the others.
    void emptyList(std::list<Entry>& entries, std::list<Entry>::iterator it,
                   std::vector<FXPtr>& released);

    int _nextId = 0;
    std::list<Entry> _running;
    std::list<Entry> _pending;
};

// Advances every running tree by dt seconds; the frame loop calls it once a frame.
void UpdateEffects(float dt);
// Drops every tree without stopping it and starts the ids again; called by the
// application's shutdown.
void ReleaseAllEffects();

}  // namespace fx

// Starts a tree: its zero-time update runs at once; a tree that ended within it (or
// none) registers nothing and gives 0, any other gives its new id.
int FX(const fx::FXPtr& combinator);
// Stops the tree of that id (its finishing actions run at once); unknown ids are
// ignored.
void StopFX(int id);
// Drops the tree of that id without its finishing actions; unknown ids are ignored.
void KillFX(int id);
// Stops every tree and starts the ids again.
void StopAllFX();
