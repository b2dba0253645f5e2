// The log's sinks: the debugger output, a text file and an HTML page.
//
// The debugger sink writes at once on the calling thread; the file sinks hand their
// lines to the single log-writer thread, which writes them in logging order. The
// file sinks write through the virtual file system's streams.
#pragma once

#include <atomic>
#include <string>

#include "Core/Log.h"
#include "IO/Stream.h"

namespace Log {

// Writes "[%H:%M:%S]", the tag, a blank, the text and a newline to the debugger
// output (standard error) at once.
class DebugOutputLogSink : public LogSink {
public:
    void Write(Severity severity, const std::string& text) override;
};

// Writes "%d.%m.%Y - %H:%M:%S; ", the tag, a blank, the text and a newline per
// message to a file in the write directory, through the log-writer thread. With
// `rewrite` the file starts empty, otherwise lines are appended. A file that cannot
// be opened leaves the sink without a stream: it then writes nothing.
class TextFileLogSink : public LogSink {
public:
    TextFileLogSink(const std::string& path, bool rewrite);
    // Ends the file (End) and closes it.
    ~TextFileLogSink() override;

    void Write(Severity severity, const std::string& text) override;
    // Write only queues its line: it never waits on the file.
    bool WriteMayWait() const override { return false; }
    // Queues the file's end (once) and waits until every line queued before it is
    // written, or until the deadline; lines written after it are dropped.
    void End(Deadline deadline) override;

    bool IsOpen() const { return _stream.get() != nullptr; }

protected:
    // `tail` is written at the file's end.
    TextFileLogSink(const std::string& path, bool rewrite, std::string tail);

    // Hands bytes to the log-writer thread; nothing happens without a stream.
    void Queue(std::string bytes);

private:
    // Runs on the log-writer thread: writes and flushes, unless the file has ended;
    // failures are dropped.
    void WriteQueued(const std::string& bytes);

    IO::StreamPtr _stream;
    const std::string _tail;
    std::atomic<bool> _endQueued{false};
    // Read and written on the log-writer thread only.
    bool _ended = false;
};

// Writes a coloured HTML page: a page head, one font element per message (its
// colour tells the severity) and "</body></html>" when the sink ends (End, or its
// destruction).
class HtmlFileLogSink : public TextFileLogSink {
public:
    HtmlFileLogSink(const std::string& path, bool rewrite);

    void Write(Severity severity, const std::string& text) override;

    // The start of every page.
    static const std::string& PageHead();
    // The text with <, >, &, " and newline written as HTML.
    static std::string Escape(const std::string& text);
};

}  // namespace Log
