/*
 * Checks a file system rooted at one host folder by building real files in a fresh temporary
 * directory and calling NativeFileSystem on them. The tests cover wildcard search, exact-name
 * lookup, writing and updating with folder creation, modification times and removal. They also
 * check that paths leaving the root are refused, that backslashes act as separators, and what the
 * free functions IO::CreateDirectory and IO::CreateDirectories do. Each test owns its TempDir, so
 * no files are shared between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

#include "IO/Directory.h"
#include "IO/NativeFileSystem.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Support/StreamText.h"

namespace {

// Takes a copy and sorts it, so comparisons do not depend on the order in which FindFiles lists
// entries.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// False both when stat fails (nothing at the path) and when the entry is something other than a
// directory.
bool IsDir(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TEST(NativeFileSystem, FindFilesPatterns) {
    testsupport::TempDir dir;
    // The tree has a name without an extension, a folder with a dot, one-letter and two-letter
    // names, and near-miss folders ("level", "other"), so each pattern below shows exactly what a
    // wildcard takes.
    for (const char* f :
         {"anims/walk/a.png", "anims/walk/b.xml", "anims/walk/noext", "anims/walk/sub.d/c.png",
          "lev1/a1.png", "lev1/ab.png", "lev1/a12.png", "lev2/a2.png", "lev2/x/a3.png",
          "level/aZ.png", "other/a1.png", "top.txt"}) {
        dir.Write(f, "x");
    }
    IO::NativeFileSystem fs(dir.Path());
    struct Case {
        const char* spec;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"anims/walk/*.*", {"anims/walk/a.png", "anims/walk/b.xml"}},
        {"anims/walk/a.png", {"anims/walk/a.png"}},
        {"anims/walk/missing.png", {}},
        {"anims/walk", {}},  // a folder is not a file
        {"lev*/a?.png", {"lev1/a1.png", "lev1/ab.png", "lev2/a2.png", "level/aZ.png"}},
        {"*/x/*", {"lev2/x/a3.png"}},
        {"*.txt", {"top.txt"}},
        {"nowhere/*.*", {}},
        {"anims/*/sub.d/*.png", {"anims/walk/sub.d/c.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // Pre-filled with a sentinel to show that FindFiles appends to the vector instead of
        // clearing it; the sentinel is dropped before comparing.
        std::vector<std::string> found = {"kept"};
        fs.FindFiles(c.spec, found);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front(), "kept");
        found.erase(found.begin());
        EXPECT_EQ(Sorted(found), c.expected);
    }
}

// Names match case-sensitively, folders do not count as files, and a path that goes through a file
// does not exist; OpenRead gives a null stream where FileExists is false.
TEST(NativeFileSystem, ExistsOnlyForFilesWithTheExactName) {
    testsupport::TempDir dir;
    dir.Write("x.png", "x");
    dir.MakeDir("folder");
    IO::NativeFileSystem fs(dir.Path());
    EXPECT_TRUE(fs.FileExists("x.png"));
    EXPECT_FALSE(fs.FileExists("X.png"));
    EXPECT_FALSE(fs.FileExists("folder"));
    EXPECT_FALSE(fs.FileExists("x.png/y"));
    EXPECT_FALSE(fs.OpenRead("X.png"));
    EXPECT_EQ(testsupport::ReadText(fs.OpenRead("x.png")), "x");
}

// The root folder itself does not exist yet, so the first OpenWrite must create "root" and both
// levels under it.
TEST(NativeFileSystem, WritingCreatesFoldersAndUpdateKeepsContents) {
    testsupport::TempDir dir;
    IO::NativeFileSystem fs(dir.Path() + "/root");
    IO::StreamPtr s = fs.OpenWrite("logs/day/one.txt");
    ASSERT_TRUE(s);
    s->Write("hello", 5);
    // The file is read back through TempDir only after the stream is released.
    s.reset();
    EXPECT_TRUE(IsDir(dir / "root/logs/day"));
    EXPECT_EQ(dir.Read("root/logs/day/one.txt"), "hello");

    // OpenUpdate keeps the five bytes; the write lands after them only because of the seek to the
    // end.
    s = fs.OpenUpdate("logs/day/one.txt");
    ASSERT_TRUE(s);
    s->Seek(0, IO::SeekEnd);
    s->Write("!", 1);
    s.reset();
    EXPECT_EQ(dir.Read("root/logs/day/one.txt"), "hello!");

    // Opening for writing and releasing at once leaves an empty file: OpenWrite truncates.
    s = fs.OpenWrite("logs/day/one.txt");
    s.reset();
    EXPECT_EQ(dir.Read("root/logs/day/one.txt"), "");

    // OpenUpdate on a missing file in a missing folder creates both instead of failing.
    s = fs.OpenUpdate("new/two.txt");
    ASSERT_TRUE(s);
    s.reset();
    EXPECT_TRUE(fs.FileExists("new/two.txt"));
}

TEST(NativeFileSystem, LastWriteTimeAndRemoval) {
    testsupport::TempDir dir;
    dir.Write("f.txt", "x");
    dir.MakeDir("d");
    // The fields are access time then modification time; giving them different values shows that
    // GetLastWriteTime returns the modification time, not the access time.
    utimbuf times{1000000000, 1234567890};
    ASSERT_EQ(::utime((dir / "f.txt").c_str(), &times), 0);
    IO::NativeFileSystem fs(dir.Path());
    EXPECT_EQ(fs.GetLastWriteTime("f.txt"), 1234567890);
    EXPECT_EQ(fs.GetLastWriteTime("missing.txt"), -1);
    // RemoveFile refuses a folder and leaves it in place; a second removal of the same file
    // returns false.
    EXPECT_FALSE(fs.RemoveFile("d"));
    EXPECT_TRUE(IsDir(dir / "d"));
    EXPECT_TRUE(fs.RemoveFile("f.txt"));
    EXPECT_FALSE(fs.RemoveFile("f.txt"));
    EXPECT_FALSE(fs.FileExists("f.txt"));
}

TEST(NativeFileSystem, PathsOutsideTheRootAreRefused) {
    testsupport::TempDir dir;
    dir.Write("secret.txt", "outside");
    dir.Write("root/a/in.txt", "inside");
    // The root is dir/root, so "secret.txt" sits one level above it.
    IO::NativeFileSystem fs(dir / "root");
    struct Case {
        std::string path;
        const char* title;
    };
    // The ".." cases climb above the root even after "a/", an empty segment or "./". The absolute
    // cases are a host path and one starting with a backslash, which counts as a separator (see
    // the last test).
    const Case cases[] = {
        {"../secret.txt", "Path must not be out of root directory"},
        {"a/../../secret.txt", "Path must not be out of root directory"},
        {"a//../../secret.txt", "Path must not be out of root directory"},
        {"./../secret.txt", "Path must not be out of root directory"},
        {dir / "secret.txt", "Path must be relative"},
        {"\\secret.txt", "Path must be relative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::ReportRecorder rec;
        EXPECT_FALSE(fs.OpenRead(c.path));
        EXPECT_FALSE(fs.OpenWrite(c.path));
        EXPECT_FALSE(fs.OpenUpdate(c.path));
        EXPECT_FALSE(fs.FileExists(c.path));
        EXPECT_FALSE(fs.RemoveFile(c.path));
        EXPECT_EQ(fs.GetLastWriteTime(c.path), -1);
        std::vector<std::string> found;
        fs.FindFiles(c.path, found);
        EXPECT_TRUE(found.empty());
        // Seven calls give seven reports in all, and the last one must carry the case's title.
        EXPECT_EQ(rec.Count(), 7u);
        EXPECT_EQ(rec.Last().title, c.title);
    }
    EXPECT_EQ(dir.Read("secret.txt"), "outside");
    // Steps that stay inside are fine.
    EXPECT_TRUE(fs.FileExists("a/../a/in.txt"));
}

// Doubled and trailing slashes are accepted. CreateDirectory returns true for a folder that
// already exists but false where a file has the name, and CreateDirectories cannot go through a
// file.
TEST(Directory, CreatesEveryLevel) {
    testsupport::TempDir dir;
    EXPECT_TRUE(IO::CreateDirectories(dir / "a/b//c/"));
    EXPECT_TRUE(IsDir(dir / "a/b/c"));
    EXPECT_TRUE(IO::CreateDirectory(dir / "a"));
    dir.Write("file", "x");
    EXPECT_FALSE(IO::CreateDirectory(dir / "file"));
    EXPECT_FALSE(IO::CreateDirectories(dir / "file/sub"));
    // Created with the ordinary mode under the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info;
    ASSERT_EQ(::stat((dir / "a").c_str(), &info), 0);
    // umask(0) returns the current mask and the next call restores it; for example, with mask 022
    // the new folder must have mode 0755.
    EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask);
}

// Backslashes work as separators for lookups, reads, searches and writes. FindFiles keeps the
// folder part of the spec as written and joins the found name with "/", hence "anims\\walk/a.png".
TEST(NativeFileSystem, BackslashSeparatesFoldersAsOnTheOriginalPlatform) {
    testsupport::TempDir dir;
    dir.Write("anims/walk/a.png", "a");
    IO::NativeFileSystem fs(dir.Path());
    EXPECT_TRUE(fs.FileExists("anims\\walk\\a.png"));
    EXPECT_EQ(testsupport::ReadText(fs.OpenRead("anims\\walk/a.png")), "a");
    std::vector<std::string> found;
    fs.FindFiles("anims\\walk\\*.png", found);
    // The vector starts empty, so this is the only match.
    EXPECT_EQ(found, std::vector<std::string>{"anims\\walk/a.png"});
    IO::StreamPtr s = fs.OpenWrite("out\\deep\\b.txt");
    ASSERT_TRUE(s);
    s.reset();
    EXPECT_TRUE(IsDir(dir / "out/deep"));
}
