/*
 * Checks the logging core: severity tags, delivery of each message to every sink added so far,
 * cutting of overlong messages, the free entry points, failed checks logged at FATAL,
 * one-at-a-time writes from several threads, and the stderr line format. RecordingSink stores each
 * (severity, text) pair under its own mutex, and Take hands the stored list over, so each check
 * sees only what arrived since the last Take. Tests on the engine-wide logger share one
 * RecordingSink through EngineLogRecorder, which clears it on every call so entries from earlier
 * tests never leak in. The other tests build a local Logger, so their sinks see only their own
 * messages.
 */
#include <algorithm>
#include <atomic>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Log.h"
#include "Core/LogSinks.h"
#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"

namespace {

// One delivered message; operator== lets whole vectors of entries be compared with EXPECT_EQ.
struct Entry {
    Log::Severity severity;
    std::string text;
    bool operator==(const Entry& o) const { return severity == o.severity && text == o.text; }
};

// Keeps what it is given; fails a check when asked to write the text "fail".
class RecordingSink : public Log::LogSink {
public:
    void Write(Log::Severity severity, const std::string& text) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            entries.push_back({severity, text});
        }
        if (text == "fail") {
            // Always fails inside this branch, which is how CheckFailingInsideSinkReentersTheLog
            // makes a check fail from within a sink's Write.
            Assert(text != "fail");
        }
    }
    std::vector<Entry> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        // Moves the list out, so the next Take returns only entries written after this one.
        return std::move(entries);
    }
    std::mutex mutex;
    std::vector<Entry> entries;
};

// A sink on the engine's own log, added once for this test program.
RecordingSink& EngineLogRecorder() {
    // Function-local static: the sink is created and added to the global logger on the first call
    // only, and it is never deleted.
    static RecordingSink* sink = [] {
        auto* s = new RecordingSink;
        Log::Logger::Instance().AddSink(s);
        return s;
    }();
    // Drops whatever earlier tests wrote to the engine log, so each caller starts with an empty
    // record.
    sink->Take();
    return *sink;
}

TEST(Log, SeverityTags) {
    EXPECT_EQ(Log::SeverityTag(Log::DEBUG), "[DEBUG]");
    EXPECT_EQ(Log::SeverityTag(Log::INFO), "[INFO]");
    EXPECT_EQ(Log::SeverityTag(Log::WARN), "[WARN]");
    EXPECT_EQ(Log::SeverityTag(Log::ERROR), "[ERROR]");
    EXPECT_EQ(Log::SeverityTag(Log::FATAL), "[FATAL]");

    testsupport::ReportRecorder rec;
    // A value past FATAL gets an empty tag and raises a halt report, which rec captures.
    EXPECT_EQ(Log::SeverityTag(static_cast<Log::Severity>(5)), "");
    EXPECT_EQ(rec.Last().title, "Halt occured");
    EXPECT_EQ(rec.Last().message, "Invalid severity!");
}

TEST(Log, EverySinkGetsEveryMessageInOrder) {
    Log::Logger log;
    boost::intrusive_ptr<RecordingSink> first(new RecordingSink), second(new RecordingSink);
    // Written while the logger has no sinks, so no sink ever sees it.
    log.Write(Log::INFO, "before any sink");
    log.AddSink(first.get());
    log.Write(Log::DEBUG, "one");
    log.AddSink(second.get());
    log.Write(Log::FATAL, "two\nlines");
    // first got only the messages written after it was added; second, added later, got only the
    // last one. The embedded newline is delivered as is.
    EXPECT_EQ(first->Take(), (std::vector<Entry>{{Log::DEBUG, "one"}, {Log::FATAL, "two\nlines"}}));
    EXPECT_EQ(second->Take(), (std::vector<Entry>{{Log::FATAL, "two\nlines"}}));
}

TEST(Log, AMessagePastItsBoundIsCutWithTheCountOfBytesLeftOut) {
    // Reports (FATAL) have the bound of a whole report, every other message that of a
    // report's message.
    struct Case {
        Log::Severity severity;
        size_t size;
        size_t bound;
    };
    // Each bound is tried at exactly its size, where the text stays whole, and above it, where it
    // is cut; 1024*1024 bytes is far past either bound.
    const Case cases[] = {
        {Log::ERROR, Checks::kMessageLimit, Checks::kMessageLimit},
        {Log::INFO, Checks::kMessageLimit + 1, Checks::kMessageLimit},
        {Log::DEBUG, 1024 * 1024, Checks::kMessageLimit},
        {Log::FATAL, Checks::kReportLimit, Checks::kReportLimit},
        {Log::FATAL, 1024 * 1024, Checks::kReportLimit},
    };
    Log::Logger log;
    boost::intrusive_ptr<RecordingSink> sink(new RecordingSink);
    log.AddSink(sink.get());
    // Matches the trailing marker: a fixed byte sequence, a space, a decimal count that may be
    // grouped with commas, then ' more bytes' at the very end.
    const std::regex leftOut("\xE2\x80\xA6 ([0-9,]+) more bytes$");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes at " + Log::SeverityTag(c.severity));
        log.Write(c.severity, std::string(c.size, 'l'));
        const std::vector<Entry> entries = sink->Take();
        ASSERT_EQ(entries.size(), 1u);
        const std::string& text = entries[0].text;
        EXPECT_EQ(entries[0].severity, c.severity);
        if (c.size <= c.bound) {
            EXPECT_EQ(text, std::string(c.size, 'l'));
            continue;
        }
        // The cut text, marker included, fits within the bound but leaves fewer than 64 bytes of
        // it unused.
        EXPECT_LE(text.size(), c.bound);
        EXPECT_GT(text.size(), c.bound - 64);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, leftOut)) << text.substr(text.size() - 64);
        std::string digits = match[1];
        // Drops the group separators so stoul can parse the count; "1,044,576" becomes 1044576.
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        // The index of the first non-'l' byte is the number of bytes kept, and kept plus reported
        // must give the original size: with 4,000 bytes kept from 1,048,576, the marker must read
        // 1,044,576.
        EXPECT_EQ(text.find_first_not_of('l') + std::stoul(digits), c.size);
    }
}

TEST(Log, EntryPointsWriteTheirSeverityToTheEngineLog) {
    RecordingSink& sink = EngineLogRecorder();
    // Each free function writes to the engine-wide logger at its own severity, checked below in
    // call order.
    WriteDebugMessage("d");
    WriteMessage("i");
    WriteWarning("w");
    WriteError("e");
    WriteFatal("f");
    EXPECT_EQ(sink.Take(), (std::vector<Entry>{{Log::DEBUG, "d"},
                                               {Log::INFO, "i"},
                                               {Log::WARN, "w"},
                                               {Log::ERROR, "e"},
                                               {Log::FATAL, "f"}}));
}

TEST(Log, FailedCheckIsLoggedAtFatal) {
    RecordingSink& sink = EngineLogRecorder();
    testsupport::ReportRecorder rec;
    // One halt yields exactly one report, and its full text reaches the engine log as a single
    // FATAL entry.
    Halt("out of cheese");
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(sink.Take(), (std::vector<Entry>{{Log::FATAL, rec.Last().text}}));
}

TEST(Log, CheckFailingInsideSinkReentersTheLog) {
    RecordingSink& sink = EngineLogRecorder();
    testsupport::ReportRecorder rec;
    // The sink stores the INFO entry, then its Assert fails; the resulting report is logged at
    // FATAL through the same logger and arrives as a second entry in the same sink, so the logger
    // has to accept a write made from inside a sink's Write.
    WriteMessage("fail");
    ASSERT_EQ(rec.Count(), 1u);
    auto entries = sink.Take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (Entry{Log::INFO, "fail"}));
    EXPECT_EQ(entries[1], (Entry{Log::FATAL, rec.Last().text}));
}

TEST(Log, MessagesFromManyThreadsReachSinksOneAtATime) {
    // A sink that notices when two writers are inside it at once.
    struct ExclusiveSink : Log::LogSink {
        void Write(Log::Severity, const std::string&) override {
            // exchange returns the previous flag, so true means another writer had not left yet.
            if (inside.exchange(true))
                overlapped = true;
            // Yielding while marked as inside widens the window in which a second, unserialized
            // writer would be caught.
            std::this_thread::yield();
            // count is a plain int; the total of 2000 checked below holds only if the logger lets
            // one writer in at a time.
            ++count;
            inside = false;
        }
        std::atomic<bool> inside{false}, overlapped{false};
        int count = 0;
    };
    Log::Logger log;
    boost::intrusive_ptr<ExclusiveSink> sink(new ExclusiveSink);
    log.AddSink(sink.get());
    std::vector<std::thread> threads;
    // Four threads times 500 writes gives the expected 2000 calls.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log] {
            for (int i = 0; i < 500; ++i)
                log.Write(Log::INFO, "x");
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(sink->overlapped);
    EXPECT_EQ(sink->count, 2000);
}

TEST(Log, DebugOutputLineFormat) {
    Log::Logger log;
    // The debug sink prints each message to stderr, which is captured below.
    log.AddSink(new Log::DebugOutputLogSink);
    testing::internal::CaptureStderr();
    log.Write(Log::WARN, "first\nsecond");
    log.Write(Log::INFO, "bad \xff\xfe utf-8");
    std::string out = testing::internal::GetCapturedStderr();
    // Each message gets one [HH:MM:SS][TAG] prefix and a trailing newline; a newline inside the
    // text is printed as is, with no second prefix, and the raw bytes of the second message pass
    // through unchanged.
    EXPECT_TRUE(std::regex_match(
        out, std::regex("\\[\\d\\d:\\d\\d:\\d\\d\\]\\[WARN\\] first\nsecond\n"
                        "\\[\\d\\d:\\d\\d:\\d\\d\\]\\[INFO\\] bad \xff\xfe utf-8\n")))
        << out;
}

}  // namespace
