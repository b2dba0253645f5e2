/*
 * Checks a layered file system: a write directory searched first, then mounted trees, then base
 * paths with the most recently added first. A shared fixture fills three folders with overlapping
 * names so that every lookup shows which layer answered. Writes and updates always land in the
 * write directory, and base-path files stay untouched. Absolute paths and paths that climb out are
 * refused. The last test uses the process-wide instance, which starts in the current working
 * directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "IO/NativeFileSystem.h"
#include "IO/VirtualFileSystem.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Support/StreamText.h"

namespace {

// A write directory and two base paths A (added first) and B.
class VirtualFileSystemTest : public testing::Test {
protected:
    // Each name shows one rule of precedence: "both.txt" is in all three folders, "ab.txt" and
    // "sub/x.png" in both base paths, and the "only_" files in one place each.
    void SetUp() override {
        dir.Write("write/both.txt", "write");
        dir.Write("write/only_write.txt", "w");
        dir.Write("a/both.txt", "a");
        dir.Write("a/ab.txt", "from a");
        dir.Write("a/only_a.txt", "oa");
        dir.Write("a/sub/x.png", "ax");
        dir.Write("b/both.txt", "b");
        dir.Write("b/ab.txt", "from b");
        dir.Write("b/sub/x.png", "bx");
        dir.Write("b/sub/y.png", "by");
        // The order of these calls matters: "b" is added after "a", so "b" wins where both have a
        // file.
        vfs.SetWriteDirectory(dir / "write");
        vfs.AddBasePath(dir / "a");
        vfs.AddBasePath(dir / "b");
    }

    testsupport::TempDir dir;
    IO::VirtualFileSystem vfs;
};

}  // namespace

TEST_F(VirtualFileSystemTest, ReadsSearchWriteDirectoryThenLatestBasePath) {
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("both.txt")), "write");
    // "ab.txt" is in both base paths and comes from "b", the later one.
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("ab.txt")), "from b");
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("only_a.txt")), "oa");
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("only_write.txt")), "w");
    EXPECT_FALSE(vfs.OpenRead("none.txt"));
    EXPECT_TRUE(vfs.FileExists("only_a.txt"));
    EXPECT_FALSE(vfs.FileExists("none.txt"));
}

// Unlike the native search, the result replaces the vector's contents ("old" is gone), and a name
// found in several layers ("sub/x.png") appears once.
TEST_F(VirtualFileSystemTest, FindFilesGivesTheSortedUnion) {
    std::vector<std::string> found = {"old"};
    vfs.FindFiles("sub/*.png", found);
    EXPECT_EQ(found, (std::vector<std::string>{"sub/x.png", "sub/y.png"}));
    // The earlier results are dropped too; the union is sorted by name.
    vfs.FindFiles("*.txt", found);
    EXPECT_EQ(found,
              (std::vector<std::string>{"ab.txt", "both.txt", "only_a.txt", "only_write.txt"}));
}

// A write to a name found only in base path "a" creates a new file in the write directory. Later
// reads then see that copy because the write directory is searched first.
TEST_F(VirtualFileSystemTest, WritesGoToTheWriteDirectory) {
    IO::StreamPtr s = vfs.OpenWrite("only_a.txt");
    ASSERT_TRUE(s);
    s->Write("new", 3);
    s.reset();
    EXPECT_EQ(dir.Read("write/only_a.txt"), "new");
    EXPECT_EQ(dir.Read("a/only_a.txt"), "oa");
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("only_a.txt")), "new");

    // Updating a file present in every layer changes the write directory's copy, which already
    // held "write".
    s = vfs.OpenUpdate("both.txt");
    ASSERT_TRUE(s);
    s->Seek(0, IO::SeekEnd);
    s->Write("+", 1);
    s.reset();
    EXPECT_EQ(dir.Read("write/both.txt"), "write+");
}

// Replacing the write directory drops the old one from the search ("only_write.txt" is gone,
// "both.txt" now comes from "b") but keeps both base paths. The new folder, and "saves" under it,
// do not exist until the first write.
TEST_F(VirtualFileSystemTest, NewWriteDirectoryKeepsBasePathsAndIsCreatedOnFirstWrite) {
    vfs.SetWriteDirectory(dir / "fresh/wd");
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("both.txt")), "b");
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("only_a.txt")), "oa");
    EXPECT_FALSE(vfs.FileExists("only_write.txt"));
    IO::StreamPtr s = vfs.OpenWrite("saves/slot1.dat");
    ASSERT_TRUE(s);
    s->Write("1", 1);
    s.reset();
    EXPECT_EQ(dir.Read("fresh/wd/saves/slot1.dat"), "1");
}

TEST_F(VirtualFileSystemTest, MountedTreeIsSearchedRightAfterTheWriteDirectory) {
    dir.Write("c/ab.txt", "from c");
    vfs.Mount(new IO::NativeFileSystem(dir / "c"));
    // The mounted tree's "ab.txt" beats the one in base path "b", while "both.txt" still comes
    // from the write directory, ahead of the mount.
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("ab.txt")), "from c");
    EXPECT_EQ(testsupport::ReadText(vfs.OpenRead("both.txt")), "write");
}

TEST_F(VirtualFileSystemTest, AbsolutePathsAreRefusedWithoutAskingAnyTree) {
    // An absolute path to a file that exists on the host.
    const std::string host = dir / "a/only_a.txt";
    // A host path that exists, a drive-letter path and a root-relative path are all refused.
    for (const std::string& path : {host, std::string("C:/game/x.png"), std::string("/x.png")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(vfs.OpenRead(path));
        EXPECT_FALSE(vfs.OpenWrite(path));
        EXPECT_FALSE(vfs.OpenUpdate(path));
        EXPECT_FALSE(vfs.FileExists(path));
        std::vector<std::string> found = {"kept"};
        vfs.FindFiles(path, found);
        // For a refused spec FindFiles leaves the vector untouched, unlike a normal search, which
        // replaces its contents.
        EXPECT_EQ(found, std::vector<std::string>{"kept"});
    }
    EXPECT_EQ(dir.Read("a/only_a.txt"), "oa");
}

TEST_F(VirtualFileSystemTest, PathsLeavingTheRootAreReportedAndRefused) {
    dir.Write("write/inner/x.txt", "x");
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(vfs.OpenRead("../a/only_a.txt"));
    EXPECT_TRUE(rec.HasTitle("Path must not be out of root directory"));
    rec.Clear();
    EXPECT_FALSE(vfs.OpenWrite("../escaped.txt"));
    EXPECT_TRUE(rec.HasTitle("Path must not be out of root directory"));
    struct stat info;
    // No file is created beside the write directory, so the refused write left nothing on disk.
    EXPECT_NE(::stat((dir / "escaped.txt").c_str(), &info), 0);
}

TEST(VirtualFileSystemGlobal, StartsWithTheCurrentDirectory) {
    testsupport::TempDir dir;
    // The process id in the name keeps test processes that run at the same time in one folder from
    // sharing a file.
    const std::string name = std::string("vfs-global-") + std::to_string(::getpid()) + ".txt";
    // The working directory is the test's build folder.
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    // Instance returns the same object on every call.
    EXPECT_EQ(&vfs, &IO::VirtualFileSystem::Instance());
    IO::StreamPtr s = vfs.OpenWrite(name);
    ASSERT_TRUE(s);
    s.reset();
    struct stat info;
    // stat with the bare name checks the current directory, which shows the global instance writes
    // relative to it; the file is removed afterwards.
    EXPECT_EQ(::stat(name.c_str(), &info), 0);
    ::unlink(name.c_str());
}
