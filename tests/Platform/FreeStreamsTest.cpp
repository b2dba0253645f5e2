// Writing out the C streams at an end that must not wait: a stream that another
// thread holds is left as it is, every other one of the set is written out, and the
// streams whose flush may block wait for the second set.
#include "Platform/FreeStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the pipe holds now, read without waiting.
std::string Available(int readEnd) {
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof(buffer))) > 0;) {
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// Holds a stream's lock on a thread of its own, as a call blocked on the stream does,
// until it is let go.
class StreamHolder {
public:
    explicit StreamHolder(FILE* stream)
        : _thread([this, stream] {
              flockfile(stream);
              std::unique_lock<std::mutex> lock(_mutex);
              _holding = true;
              _changed.notify_all();
              _changed.wait(lock, [this] { return _letGo; });
              funlockfile(stream);
          }) {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _holding; });
    }
    ~StreamHolder() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _letGo = true;
            _changed.notify_all();
        }
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _holding = false;
    bool _letGo = false;
    std::thread _thread;
};

TEST(FreeStreams, WritesOutWhatNoOtherThreadHoldsFilesFirst) {
    const fs::path folder = fs::current_path() / "free_streams";
    fs::create_directories(folder);
    FILE* free = std::fopen((folder / "free.txt").c_str(), "w");
    FILE* held = std::fopen((folder / "held.txt").c_str(), "w");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    FILE* piped = fdopen(ends[1], "w");
    ASSERT_TRUE(free && held && piped);
    // Fully buffered, so that each keeps its bytes until it is flushed.
    for (FILE* stream : {free, held, piped}) {
        setvbuf(stream, nullptr, _IOFBF, BUFSIZ);
    }
    std::fputs("free", free);
    std::fputs("held", held);
    std::fputs("piped", piped);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    {
        StreamHolder holder(held);
        Platform::FlushFreeStreams(Platform::StreamSet::Files, deadline);
        EXPECT_EQ(ReadWhole(folder / "free.txt"), "free");
        EXPECT_EQ(ReadWhole(folder / "held.txt"), "");
        EXPECT_EQ(Available(ends[0]), "");

        Platform::FlushFreeStreams(Platform::StreamSet::Others, deadline);
        EXPECT_EQ(Available(ends[0]), "piped");
        EXPECT_EQ(ReadWhole(folder / "held.txt"), "");
    }
    for (FILE* stream : {free, held, piped}) {
        std::fclose(stream);
    }
    close(ends[0]);
    EXPECT_EQ(ReadWhole(folder / "held.txt"), "held");
}

}  // namespace
