#include "Flash/core/FlashUpdateQueue.h"

#include "Flash/core/IFlashDisplayObject.h"

namespace {

void ReleaseAll(std::deque<FlashUpdateQueue::Entry>& entries) {
    for (const FlashUpdateQueue::Entry& entry : entries) {
        ReleaseIfAlive(entry.object);
    }
    entries.clear();
}

// Gives the references back when a run ends, however it ends.
class Releaser {
public:
    explicit Releaser(std::deque<FlashUpdateQueue::Entry>& entries) : _entries(entries) {}
    ~Releaser() { ReleaseAll(_entries); }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

private:
    std::deque<FlashUpdateQueue::Entry>& _entries;
};

}  // namespace

FlashUpdateQueue::~FlashUpdateQueue() {
    ReleaseAll(_entries);
}

void FlashUpdateQueue::append(IFlashDisplayObject* object, float dt) {
    AddRefIfAlive(object);
    _entries.push_back(Entry{object, dt});
}

void FlashUpdateQueue::run() {
    std::deque<Entry> entries;
    entries.swap(_entries);
    Releaser releaser(entries);
    for (const Entry& entry : entries) {
        entry.object->update(entry.dt);
    }
}
