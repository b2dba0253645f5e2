#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Log.h"
#include "Core/LogSinks.h"
#include "Platform/QuitMessage.h"
#include "Support/ReportRecorder.h"

namespace {

namespace fs = std::filesystem;

// Log files go to "logtest/" in the write directory, the test's working directory.
class LogFileSink : public testing::Test {
protected:
    void SetUp() override { fs::create_directories("logtest"); }

    static std::string PathOf(const std::string& name) { return "logtest/" + name; }

    static std::string Read(const std::string& name) {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
};

const char* const kStamp = "\\d\\d\\.\\d\\d\\.\\d{4} - \\d\\d:\\d\\d:\\d\\d";

TEST_F(LogFileSink, HtmlPageHeadEntriesAndEnd) {
    EXPECT_EQ(Log::HtmlFileLogSink::PageHead().size(), 212u);
    Put("page.htm", "an older page");
    {
        Log::Logger log;
        log.AddSink(new Log::HtmlFileLogSink(PathOf("page.htm"), true));
        log.Write(Log::FATAL, "a < b > c & \"d\"\nnext line");
        log.Write(Log::DEBUG, "plain text");
        log.Write(Log::INFO, "i");
        log.Write(Log::WARN, "w");
        log.Write(Log::ERROR, "e");
    }
    std::string page = Read("page.htm");
    const std::string& head = Log::HtmlFileLogSink::PageHead();
    ASSERT_EQ(page.compare(0, head.size(), head), 0) << page;
    std::string stamp = std::string("&lt;") + kStamp + "&gt; ";
    std::regex body("<font face='Verdana' size='1' color='Yellow' style='background-color:Red'>" +
                    stamp +
                    "a &lt; b &gt; c &amp; &quot;d&quot;<br/>next line</font><br/>\n"
                    "<font face='Verdana' size='1' color='DarkGrey'>" +
                    stamp +
                    "plain text</font><br/>\n"
                    "<font face='Verdana' size='1' color='Green'>" +
                    stamp +
                    "i</font><br/>\n"
                    "<font face='Verdana' size='1' color='Orange'>" +
                    stamp +
                    "w</font><br/>\n"
                    "<font face='Verdana' size='1' color='Red'>" +
                    stamp +
                    "e</font><br/>\n"
                    "</body></html>");
    EXPECT_TRUE(std::regex_match(page.substr(head.size()), body)) << page;
}

TEST_F(LogFileSink, HtmlEscapes) {
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"", ""},
        {"nothing special: 'single' quotes, tabs\tand bytes \xc3\xa9",
         "nothing special: 'single' quotes, tabs\tand bytes \xc3\xa9"},
        {"<tag attr=\"v\">", "&lt;tag attr=&quot;v&quot;&gt;"},
        {"a&&b", "a&amp;&amp;b"},
        {"one\ntwo\n", "one<br/>two<br/>"},
        {"&lt;", "&amp;lt;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::HtmlFileLogSink::Escape(c.text), c.html) << c.text;
    }
}

TEST_F(LogFileSink, TextFileRewritesOrAppends) {
    Put("append.log", "kept line\n");
    Put("rewrite.log", "dropped line\n");
    {
        Log::Logger log;
        log.AddSink(new Log::TextFileLogSink(PathOf("append.log"), false));
        log.AddSink(new Log::TextFileLogSink(PathOf("rewrite.log"), true));
        log.Write(Log::WARN, "two\nlines");
    }
    std::string line = std::string(kStamp) + "; \\[WARN\\] two\nlines\n";
    EXPECT_TRUE(std::regex_match(Read("append.log"), std::regex("kept line\n" + line)))
        << Read("append.log");
    EXPECT_TRUE(std::regex_match(Read("rewrite.log"), std::regex(line))) << Read("rewrite.log");
}

TEST_F(LogFileSink, UnopenableFileWritesNothing) {
    Put("plain", "a file, not a folder");
    Log::Logger log;
    for (const char* path : {"/refused/absolute.log", "logtest/plain/under_a_file.log"}) {
        boost::intrusive_ptr<Log::TextFileLogSink> text(new Log::TextFileLogSink(path, true));
        boost::intrusive_ptr<Log::HtmlFileLogSink> html(new Log::HtmlFileLogSink(path, false));
        EXPECT_FALSE(text->IsOpen());
        EXPECT_FALSE(html->IsOpen());
        log.AddSink(text.get());
        log.AddSink(html.get());
    }
    log.Write(Log::ERROR, "goes nowhere");
    EXPECT_EQ(Read("plain"), "a file, not a folder");
}

TEST_F(LogFileSink, LinesFromManyThreadsArriveWholeAndInLoggingOrder) {
    const int kThreads = 4, kLines = 300;
    std::vector<std::string> logged;  // in the order the log took them
    {
        Log::Logger log;
        log.AddSink(new Log::TextFileLogSink(PathOf("threads.log"), true));
        // Records the order in which the log hands lines on (the log's lock serialises it).
        struct OrderSink : Log::LogSink {
            explicit OrderSink(std::vector<std::string>& o) : order(o) {}
            void Write(Log::Severity, const std::string& text) override { order.push_back(text); }
            std::vector<std::string>& order;
        };
        log.AddSink(new OrderSink(logged));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) {
                    log.Write(Log::INFO, "thread " + std::to_string(t) + " line " +
                                             std::to_string(i) + std::string(40, 'x'));
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    }  // destroying the log must lose nothing that was queued

    std::istringstream file(Read("threads.log"));
    std::string line;
    std::vector<std::string> written;
    std::regex form(std::string(kStamp) + "; \\[INFO\\] (thread \\d line \\d+x{40})");
    std::smatch m;
    while (std::getline(file, line)) {
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        written.push_back(m[1]);
    }
    ASSERT_EQ(logged.size(), size_t(kThreads * kLines));
    EXPECT_EQ(written, logged);
}

TEST_F(LogFileSink, FailingWritesAreDroppedWithoutReports) {
    // Writes to /dev/full fail with "no space": the stream halts on them, and the
    // halt's FATAL line would be written to the same file again.
    std::error_code ignored;
    fs::remove(PathOf("full.log"), ignored);
    fs::create_symlink("/dev/full", PathOf("full.log"));
    testsupport::ReportRecorder rec;
    {
        Log::Logger log;
        log.AddSink(new Log::HtmlFileLogSink(PathOf("full.log"), true));
        log.Write(Log::INFO, "into a full disk");
    }
    EXPECT_EQ(rec.Count(), 0u);
    fs::remove(PathOf("full.log"));
}

TEST_F(LogFileSink, EngineLogClosesItsPageAtExit) {
    // A fresh process: the engine's log and its writer are torn down by exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::error_code ignored;
    fs::remove(PathOf("exit.htm"), ignored);
    EXPECT_EXIT(
        {
            Log::Logger::Instance().AddSink(new Log::HtmlFileLogSink(PathOf("exit.htm"), true));
            for (int i = 0; i < 200; ++i)
                WriteMessage("line " + std::to_string(i));
            WriteError("last words");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::string page = Read("exit.htm");
    EXPECT_NE(page.find("line 199</font>"), std::string::npos);
    ASSERT_NE(page.rfind("last words"), std::string::npos) << page;
    EXPECT_EQ(page.substr(page.rfind("last words")), "last words</font><br/>\n</body></html>");
}

// A second termination signal ends the process through the engine's log from the
// moment the log exists, whatever else does not exist yet: here, as in the real
// program between opening its page and building its application, there is no
// application. The status is 128 + the second signal's number, and the page gets the
// error and its end.
TEST_F(LogFileSink, ASecondSignalEndsTheProcessThroughTheEngineLog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::error_code ignored;
    fs::remove(PathOf("signal.htm"), ignored);
    EXPECT_EXIT(
        {
            Log::Logger::Instance().AddSink(new Log::HtmlFileLogSink(PathOf("signal.htm"), true));
            WriteMessage("the page exists");
            // Caught whatever the test's runner left ignored: they are routed only over a
            // signal that the first routing finds not ignored.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            Platform::RouteTerminationSignalsToQuitMessage();
            // In this order whether each is handled before raise returns or both once
            // this thread can take them (ThreadSanitizer's way): by their numbers.
            raise(SIGINT);
            raise(SIGTERM);
            // The end runs on a thread of its own and ends the process; until then this
            // thread waits in a call that takes signals (pause returns after each).
            for (;;) {
                pause();
            }
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
    const std::string page = Read("signal.htm");
    EXPECT_NE(page.find("the page exists</font>"), std::string::npos) << page;
    const std::string error =
        "A second termination signal came before the program had ended: it ends at once with "
        "status 143";
    ASSERT_NE(page.find(error), std::string::npos) << page;
    EXPECT_EQ(page.substr(page.find(error)), error + "</font><br/>\n</body></html>");
}

// A sink whose write of one message never returns until the test lets it, as the
// debugger sink's write to a standard error that nobody reads; it keeps the others.
class StuckSink : public Log::LogSink {
public:
    void Write(Log::Severity, const std::string& text) override {
        std::unique_lock<std::mutex> lock(_mutex);
        if (text != "stuck") {
            _kept.push_back(text);
            return;
        }
        _stuck = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _released; });
    }
    void WaitUntilStuck() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _stuck; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    std::vector<std::string> Kept() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _kept;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _stuck = false;
    bool _released = false;
    std::vector<std::string> _kept;
};

// The end at once of a process whose other thread is stuck in the log, holding the
// lock that orders its messages: the page gets the last message and its end all the
// same, the stuck sink gets the message too, and what comes after is dropped.
TEST_F(LogFileSink, EndAtOnceEndsThePageWhileAWriteIsStuck) {
    Log::Logger log;
    log.AddSink(new Log::HtmlFileLogSink(PathOf("stuck.htm"), true));
    boost::intrusive_ptr<StuckSink> stuck(new StuckSink);
    log.AddSink(stuck.get());
    std::thread writer([&log] { log.Write(Log::INFO, "stuck"); });
    stuck->WaitUntilStuck();

    log.EndAtOnce(Log::ERROR, "the last words",
                  std::chrono::steady_clock::now() + std::chrono::seconds(60));
    const std::string ended = Read("stuck.htm");
    EXPECT_NE(ended.find("stuck</font>"), std::string::npos) << ended;
    ASSERT_NE(ended.find("the last words"), std::string::npos) << ended;
    EXPECT_EQ(ended.substr(ended.find("the last words")),
              "the last words</font><br/>\n</body></html>");
    EXPECT_EQ(stuck->Kept(), std::vector<std::string>{"the last words"});

    stuck->Release();
    writer.join();
    log.Write(Log::INFO, "too late");
    log.CloseSinks();
    EXPECT_EQ(Read("stuck.htm"), ended);
}

TEST_F(LogFileSink, SilentScopeHoldsBackReportsOnItsThreadOnly) {
    testsupport::ReportRecorder rec;
    {
        Checks::SilentScope silent;
        Halt("unheard");
        std::thread([] { Halt("heard"); }).join();
    }
    Halt("heard again");
    ASSERT_EQ(rec.Count(), 2u);
    EXPECT_FALSE(rec.HasMessage("unheard"));
}

}  // namespace
