/*
 * Defers update calls. append takes a reference on the object and queues it with its time step,
 * and run updates everything queued so far, in order, then releases those references.
 */
#include "Flash/core/FlashUpdateQueue.h"

#include "Flash/core/IFlashDisplayObject.h"

namespace {

void ReleaseQueuedEntries(std::deque<FlashUpdateQueue::Entry>& entries) {
    for (const FlashUpdateQueue::Entry& entry : entries) {
        ReleaseIfAlive(entry.object);
    }
    entries.clear();
}

// Gives the references back when a run ends, however it ends.
class QueuedEntriesReleaser {
public:
    explicit QueuedEntriesReleaser(std::deque<FlashUpdateQueue::Entry>& entries)
        : _entries(entries) {}
    ~QueuedEntriesReleaser() { ReleaseQueuedEntries(_entries); }
    QueuedEntriesReleaser(const QueuedEntriesReleaser&) = delete;
    QueuedEntriesReleaser& operator=(const QueuedEntriesReleaser&) = delete;

private:
    std::deque<FlashUpdateQueue::Entry>& _entries;
};

}  // namespace

FlashUpdateQueue::~FlashUpdateQueue() {
    ReleaseQueuedEntries(_entries);
}

void FlashUpdateQueue::append(IFlashDisplayObject* object, float dt) {
    AddRefIfAlive(object);
    _entries.push_back(Entry{object, dt});
}

void FlashUpdateQueue::run() {
    std::deque<Entry> entries;
    // Swapping the queue out lets updates append for the next run without changing the deque being
    // walked.
    entries.swap(_entries);
    // Built before the loop so the references are dropped even if an update throws.
    QueuedEntriesReleaser releaser(entries);
    for (const Entry& entry : entries) {
        entry.object->update(entry.dt);
    }
}
