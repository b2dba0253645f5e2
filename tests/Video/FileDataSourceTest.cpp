// The video file as the player kit reads it: from the file or preloaded into
// memory, with its size, positions and a missing file.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Video/FileDataSource.h"
#include "VideoKit.h"

namespace {

using FileDataSourceTest = videofiles::VideoKit;

// The same twenty bytes are read in both modes, so a difference between reading from the file and
// reading a preloaded copy fails under its own trace label.
TEST_F(FileDataSourceTest, ReadsTheFileWithOrWithoutPreload) {
    const std::string text = "0123456789abcdefghij";
    WriteFile("videos/data.ogv", text);
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preloaded" : "from the file");
        FileDataSource source("videos/data.ogv", preload);
        EXPECT_EQ(source.repr(), "videos/data.ogv");
        char buffer[32] = {};
        EXPECT_EQ(source.read(buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_EQ(source.size(), text.size());
        EXPECT_EQ(source.tell(), 4u);
        source.seek(15);
        // After the seek to 15, only positions 15 to 19 are left, so a request for 32 bytes
        // answers 5; the next read, and a read with a negative count, answer 0.
        EXPECT_EQ(source.read(buffer, 32), 5);
        EXPECT_EQ(std::string(buffer, 5), "fghij");
        EXPECT_EQ(source.read(buffer, 32), 0);
        EXPECT_EQ(source.read(buffer, -1), 0);
    }
}

// Both modes must fail in the constructor with the same message; a source that opens adds a
// failure.
TEST_F(FileDataSourceTest, MissingFileThrowsTheFileSystemsError) {
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preloaded" : "from the file");
        try {
            FileDataSource source("videos/none.ogv", preload);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "File not found: videos/none.ogv");
        }
    }
}

}  // namespace
