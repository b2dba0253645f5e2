// Message stream and progress record of the codec.
#include "rivo/CodecMessages.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <new>
#include <thread>

namespace {

// The stream pointer is atomic, so one thread may change it while another is writing a message.
std::atomic<std::FILE*> g_stream{nullptr};

}  // namespace

void SetMessageStream(std::FILE* stream) {
    g_stream.store(stream);
}

std::FILE* MessageStream() {
    return g_stream.load();
}

void CodecMessage(const char* format, ...) {
    // The pointer is loaded only once, so the null check and the write both use the same stream
    // even if SetMessageStream runs in between.
    std::FILE* stream = g_stream.load();
    if (stream == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    // Only the standard streams are flushed after each message; messages to any other file stay in
    // that file's buffer.
    if (stream == stdout || stream == stderr) {
        std::fflush(stream);
    }
}

void CreateProgress(PVRTCProgress** record) {
    // If allocation fails, the caller's pointer is set to null; the mutex is built by its own
    // default constructor.
    PVRTCProgress* p = new (std::nothrow) PVRTCProgress;
    if (p != nullptr) {
        p->started = 0;
        p->firstCounter = 0;
        p->secondCounter = 0;
        p->total = 0;
        p->weight = 0.0f;
    }
    *record = p;
}

float GetProgress(PVRTCProgress* record) {
    if (record == nullptr) {
        return 0.0f;
    }
    float value = 0.0f;
    {
        // Holding the lock makes the counters and the total one consistent snapshot against the
        // thread that updates them.
        std::lock_guard<std::mutex> lock(record->mutex);
        if (record->total != 0) {
            // For example, first 30, second 10 and total 80 give 0.5; a sum above the total is
            // later clamped to 1.
            value = float(record->firstCounter + record->secondCounter) / float(record->total);
        } else if (record->started) {
            value = record->firstCounter > 0 ? 1.0f : 0.0f;
        }
    }
    // The yield happens after the lock is released, so a caller polling in a tight loop leaves
    // time to the compressing thread.
    std::this_thread::yield();
    // This test sends zero and any negative value to 0.
    if (!(value > 0.0f)) {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

void FreeProgress(PVRTCProgress** record) {
    if (record == nullptr || *record == nullptr) {
        return;
    }
    delete *record;
    *record = nullptr;
}
