/*
 * Writes time-stamped lines to a file through the shared LogWriter task queue. Write formats a
 * line and Queue posts it, and the writer then writes it in 32-bit pieces and flushes. End posts
 * the tail only once, marks the sink ended so later tasks write nothing, and waits for queued
 * tasks until the deadline.
 */
#include <algorithm>
#include <cstdint>

#include "Core/LogSinks.h"
#include "IO/VirtualFileSystem.h"
#include "LogTime.h"
#include "LogWriter.h"

namespace Log {

TextFileLogSink::TextFileLogSink(const std::string& path, bool rewrite)
    : TextFileLogSink(path, rewrite, std::string()) {}

TextFileLogSink::TextFileLogSink(const std::string& path, bool rewrite, std::string tail)
    : _tail(std::move(tail)) {
    IO::VirtualFileSystem& files = IO::VirtualFileSystem::Instance();
    _stream = rewrite ? files.OpenWrite(path) : files.OpenUpdate(path);
    // Without a stream, End and Queue return at once, so no task is ever posted.
    if (!_stream) {
        WriteError("Cannot open log file '" + path + "'");
        return;
    }
    if (!rewrite) {
        _stream->Seek(0, IO::SeekEnd);
    }
}

TextFileLogSink::~TextFileLogSink() {
    // Queued tasks point at this sink: let them all run before the stream closes.
    End(Deadline::max());
}

void TextFileLogSink::End(Deadline deadline) {
    if (!_stream) {
        return;
    }
    // exchange lets only the first End post the tail; later calls just wait.
    if (!_endQueued.exchange(true)) {
        LogWriter::Instance().Post([this] {
            WriteQueued(_tail);
            _ended = true;
        });
    }
    LogWriter::Instance().WaitForQueued(deadline);
}

void TextFileLogSink::Write(Severity severity, const std::string& text) {
    std::string line = LocalTimeStamp("%d.%m.%Y - %H:%M:%S; ");
    line += SeverityTag(severity);
    line += ' ';
    line += text;
    line += '\n';
    Queue(std::move(line));
}

void TextFileLogSink::Queue(std::string bytes) {
    if (!_stream) {
        return;
    }
    LogWriter::Instance().Post([this, bytes = std::move(bytes)] { WriteQueued(bytes); });
}

void TextFileLogSink::WriteQueued(const std::string& bytes) {
    if (_ended) {
        return;
    }
    // Stream sizes are 32-bit; a longer text goes in pieces.
    const size_t piece = UINT32_MAX;
    for (size_t done = 0; done < bytes.size();) {
        // A 5,000,000,000-byte text goes as 4,294,967,295 bytes, then 705,032,705.
        uint32_t size = static_cast<uint32_t>(std::min(piece, bytes.size() - done));
        uint32_t written = _stream->Write(bytes.data() + done, size);
        // A zero-byte write ends the loop rather than spinning, and the rest of the text is not
        // written.
        if (written == 0) {
            break;
        }
        done += written;
    }
    _stream->Flush();
}

}  // namespace Log
