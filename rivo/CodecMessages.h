// The PVRTC codec's process-wide message stream and its progress record.
//
// Every message of the compressor's driver goes to one stream, null by default
// (silence); messages to the standard output or error stream are flushed at once.
// The progress record is shared between the thread that compresses and any thread
// that asks for progress; the compressor resets it but does not advance it.
//
// Depends on: nothing (plain C++).
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

// Sets the stream that receives the codec's messages; null silences the codec.
void SetMessageStream(std::FILE* stream);
std::FILE* MessageStream();
// Writes a formatted message to the message stream, when one is set.
void CodecMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct PVRTCProgress {
    int32_t started;
    int32_t firstCounter;
    int32_t secondCounter;
    int32_t total;
    float weight;  // of the whole job: 1, or 4/3 when mip levels are made
    std::mutex mutex;
};

// Allocates a record with every field zero.
void CreateProgress(PVRTCProgress** record);
// 0 for a null record; otherwise (first + second counter) / total, or without a
// total 1 when the record is started with a positive first counter, else 0;
// clamped into [0, 1]. The calling thread then yields its time slice.
float GetProgress(PVRTCProgress* record);
// Frees the record and clears the caller's pointer; a null record is left alone.
void FreeProgress(PVRTCProgress** record);
