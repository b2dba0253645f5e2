// The registry of running fx trees and the functions that scripts and the frame loop
// call on it.
#include "Flash/fx/EffectRegistry.h"

#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "Core/Log.h"
#include "Core/LuaError.h"

namespace fx {

EffectRegistry& EffectRegistry::Instance() {
    static EffectRegistry registry;
    return registry;
}

int EffectRegistry::Start(const FXPtr& combinator) {
    if (!combinator) {
        return 0;
    }
    // Instant parts at the start (a set, a discard, a tween's progress 0) take effect
    // now.
    const FXPtr tree = combinator;
    float budget = 0.0f;
    FXPtr next = tree->update(budget);
    if (!next) {
        return 0;
    }
    ++_nextId;
    Entry entry;
    entry.id = _nextId;
    entry.combinator = std::move(next);
    _pending.push_back(std::move(entry));
    return _nextId;
}

void EffectRegistry::Update(float dt) {
    _running.splice(_running.end(), _pending);
    std::list<Entry>::iterator it = _running.begin();
    while (it != _running.end()) {
        Entry& entry = *it;
        if (entry.combinator && !entry.stopping) {
            const FXPtr tree = entry.combinator;
            const unsigned changes = entry.changes;
            ++entry.users;
            float budget = dt;
            FXPtr next;
            bool failed = false;
            try {
                next = tree->update(budget);
            } catch (Core::LuaError) {
                // Only where a script called in: its protected call takes the
                // error, and the tree is dropped as on any failure.
                --entry.users;
                if (entry.changes == changes) {
                    entry.combinator.reset();
                }
                throw;
            } catch (const std::exception& error) {
                failed = true;
                WriteError(std::string("FX update failed: ") + error.what());
            } catch (...) {
                failed = true;
                WriteError("FX update failed: unknown exception");
            }
            --entry.users;
            // A tree stopped or killed during its own update does not run on.
            if (entry.changes == changes) {
                entry.combinator = failed ? FXPtr() : std::move(next);
            }
        }
        const std::list<Entry>::iterator following = std::next(it);
        if (!entry.combinator && entry.users == 0) {
            _running.erase(it);
        }
        it = following;
    }
}

void EffectRegistry::Stop(int id) {
    Entry* entry = findLive(id);
    // A tree whose stop is in progress is left to it: stopping it again from a
    // script its stop runs would start the same stop over and over.
    if (entry == nullptr || entry->stopping) {
        return;
    }
    const FXPtr tree = entry->combinator;
    const unsigned changes = ++entry->changes;
    entry->stopping = true;
    ++entry->users;
    FXPtr next;
    try {
        next = tree->stop();
    } catch (...) {
        entry->stopping = false;
        --entry->users;
        if (entry->changes == changes) {
            entry->combinator.reset();
        }
        throw;
    }
    entry->stopping = false;
    --entry->users;
    if (entry->changes == changes) {
        entry->combinator = std::move(next);
    }
}

void EffectRegistry::Kill(int id) {
    Entry* entry = findLive(id);
    if (entry == nullptr) {
        return;
    }
    FXPtr dropped;
    dropped.swap(entry->combinator);
    ++entry->changes;
}

void EffectRegistry::StopAll() {
    _running.splice(_running.end(), _pending);
    // Trees that the stops start wait in pending with ids from 1.
    _nextId = 0;
    std::exception_ptr failure;
    std::exception_ptr luaError;
    std::list<Entry>::iterator it = _running.begin();
    while (it != _running.end() && !luaError) {
        Entry& entry = *it;
        if (entry.combinator && !entry.stopping) {
            const FXPtr tree = entry.combinator;
            ++entry.changes;
            entry.stopping = true;
            ++entry.users;
            try {
                FXPtr dropped = tree->stop();
            } catch (Core::LuaError) {
                luaError = std::current_exception();
            } catch (...) {
                if (!failure) {
                    failure = std::current_exception();
                }
            }
            entry.stopping = false;
            --entry.users;
        }
        const std::list<Entry>::iterator following = std::next(it);
        if (entry.users == 0) {
            _running.erase(it);
        } else {
            // A call into it is still running: emptied, and removed once it is over.
            FXPtr dropped;
            dropped.swap(entry.combinator);
            ++entry.changes;
        }
        it = following;
    }
    if (luaError) {
        // No more scripts run until the protected call that catches the error has
        // it: the trees not stopped yet are dropped as KillFX drops them.
        std::vector<FXPtr> released;
        emptyList(_running, it, released);
        released.clear();
        std::rethrow_exception(luaError);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void EffectRegistry::ReleaseAll() {
    std::vector<FXPtr> released;
    emptyList(_pending, _pending.begin(), released);
    emptyList(_running, _running.begin(), released);
    _nextId = 0;
    for (FXPtr& combinator : released) {
        combinator.reset();
    }
}

EffectRegistry::Entry* EffectRegistry::findLive(int id) {
    for (std::list<Entry>* entries : {&_pending, &_running}) {
        for (Entry& entry : *entries) {
            if (entry.id == id && entry.combinator) {
                return &entry;
            }
        }
    }
    return nullptr;
}

void EffectRegistry::emptyList(std::list<Entry>& entries, std::list<Entry>::iterator it,
                               std::vector<FXPtr>& released) {
    while (it != entries.end()) {
        released.push_back(std::move(it->combinator));
        ++it->changes;
        if (it->users == 0) {
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void UpdateEffects(float dt) {
    EffectRegistry::Instance().Update(dt);
}

void ReleaseAllEffects() {
    EffectRegistry::Instance().ReleaseAll();
}

}  // namespace fx

int FX(const fx::FXPtr& combinator) {
    return fx::EffectRegistry::Instance().Start(combinator);
}

void StopFX(int id) {
    fx::EffectRegistry::Instance().Stop(id);
}

void KillFX(int id) {
    fx::EffectRegistry::Instance().Kill(id);
}

void StopAllFX() {
    fx::EffectRegistry::Instance().StopAll();
}
