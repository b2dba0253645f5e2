// FlashUpdateQueue: the per-frame update queue of a display list. collectUpdates
// fills it with the objects that take updates, each with its own time step (the
// frame step times the update rates on its path); run then updates them in order.
// Each queued object is held by a reference taken with AddRefIfAlive, so updates
// that change the display list cannot destroy an object still waiting its turn.
// Main thread only. Depends on the display interfaces.
#pragma once

#include <cstddef>
#include <deque>

class IFlashDisplayObject;

class FlashUpdateQueue {
public:
    struct Entry {
        IFlashDisplayObject* object;
        float dt;
    };

    FlashUpdateQueue() = default;
    // Gives back the references of entries never run.
    ~FlashUpdateQueue();
    FlashUpdateQueue(const FlashUpdateQueue&) = delete;
    FlashUpdateQueue& operator=(const FlashUpdateQueue&) = delete;

    // Takes a reference (AddRefIfAlive) and appends (object, dt).
    void append(IFlashDisplayObject* object, float dt);
    // Empties the queue: update of every entry in order, then every reference given
    // back (ReleaseIfAlive), also when an update throws. Entries appended while it
    // runs wait for the next run.
    void run();

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const Entry& operator[](size_t i) const { return _entries[i]; }

private:
    std::deque<Entry> _entries;
};
