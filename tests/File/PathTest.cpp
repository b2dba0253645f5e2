/*
 * Checks the path helpers against tables of inputs and expected outputs. The tables cover
 * canonicalizing '.', '..' and empty components, joining a folder and a file, splitting off
 * directory and extension, slash fixing, absolute-path detection, wildcard matching, and the
 * reports raised by Validate. Each row prints its input on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "File/Path.h"
#include "Support/ReportRecorder.h"

// Each '..' removes the folder before it, or stays when none is left; '.' and empty components
// vanish, and a root cannot be left. Example: 'a/b//..//..//../x' gives '../x', since b and a are
// cancelled and the third '..' has nothing left to remove.
TEST(Path, Canonicalize) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b/c", "a/b/c"},
        {"./a/b", "a/b"},
        {"a/b/../c", "a/c"},
        {"a/../b/../c", "c"},
        {"a/b/../../c", "c"},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"a\\..\\b", "a\\..\\b"},  // no '/' around the dots and no leading '.'
        {"a/./b/./c", "a/b/c"},
        {"..", "../"},
        {"../../a/../b", "../../b"},
        {"./a\\..\\b", "b"},
        {"a/b/c/../../../..", "../"},
        {"", ""},
        // An empty component is no folder, as for the operating system.
        {"a//../../x", "../x"},
        {"a/.//../../x", "../x"},
        {"./../x", "../x"},
        {"a/b/../../../x", "../x"},
        {"a/b//..//..//../x", "../x"},
        {"a///b/./", "a/b/"},
        {"./a/b/../", "a/"},
        {"a/../", ""},
        {"./a//b", "a/b"},
        {"/../x", "/x"},
        {"/a/../../b/./c", "/b/c"},
        {"c/a/b/../d/../../x", "c/x"},
        {"a/b/../b/../../../x", "../x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Path::Canonicalize(c.in), c.out) << c.in;
    }
    // Each of the 200 'b//..' pairs cancels, leaving 'a'; the closing '//../..' then cancels 'a'
    // and keeps one '..', giving '../x'.
    std::string chain = "a";
    for (int i = 0; i < 200; ++i) {
        chain += "/b//..";
    }
    EXPECT_EQ(Path::Canonicalize(chain + "//../../x"), "../x");
}

// A file starting with either slash replaces the folder. Otherwise a '/' is added only when the
// folder lacks a trailing separator, and an empty side gives the other side.
TEST(Path, Combine) {
    const struct {
        const char* folder;
        const char* file;
        const char* out;
    } cases[] = {
        {"textures", "a.png", "textures/a.png"},
        {"textures/", "a.png", "textures/a.png"},
        {"textures\\", "a.png", "textures\\a.png"},
        {"textures", "/a.png", "/a.png"},
        {"textures", "\\a.png", "\\a.png"},
        {"", "a.png", "a.png"},
        {"textures", "", "textures"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Path::Combine(c.folder, c.file), c.out) << c.folder << " + " << c.file;
    }
}

TEST(Path, DirectoryExtensionAndSlashes) {
    // GetDirectory cuts at the last separator of either kind, so a trailing slash removes only
    // itself.
    EXPECT_EQ(Path::GetDirectory("a/b\\c.png"), "a/b");
    EXPECT_EQ(Path::GetDirectory("a/b/"), "a/b");
    EXPECT_EQ(Path::GetDirectory("name"), "");

    const struct {
        const char* in;
        const char* out;
    } ext[] = {{"sheets/hero.xml", "sheets/hero"}, {"a.b.c", "a.b"},   {"a.png", "a"},
               {"dir/.hidden", "dir/.hidden"},     {"noext", "noext"}, {"dir.x/file", "dir.x/file"},
               {"dir.x\\file", "dir.x\\file"}};
    // Only a dot inside the last component starts an extension, and not a dot at its start, so
    // '.hidden' and 'dir.x/file' stay whole.
    for (const auto& c : ext) {
        EXPECT_EQ(Path::RemoveExtension(c.in), c.out) << c.in;
    }

    std::string p = "a\\b\\\\c/d";
    Path::FixSlashes(p);
    EXPECT_EQ(p, "a/b//c/d");
}

TEST(Path, IsAbsolute) {
    // Absolute means a leading slash or backslash, or a drive letter followed by a separator;
    // 'C:x' has no separator and is relative.
    for (const char* p : {"/x", "\\x", "C:/game", "c:\\game", "//server/share"}) {
        EXPECT_TRUE(Path::IsAbsolute(p)) << p;
    }
    for (const char* p : {"x", "a/b", "C:x", "./a", "../a", ""}) {
        EXPECT_FALSE(Path::IsAbsolute(p)) << p;
    }
}

TEST(Path, Match) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "a.png", true},
        {"*.*", "noext", false},
        {"a?.png", "a1.png", true},
        {"a?.png", "a.png", false},
        {"a?.png", "a12.png", false},
        {"lev*", "lev", true},
        {"lev*", "level2", true},
        {"*", "", true},
        {"?", "", false},
        {"A.png", "a.png", false},
        {"*a*b*", "xxaybz", true},
        {"*a*b", "xxaybz", false},
        {"a**", "a", true},
        {"*.png", "x.png.bak", false},
    };
    // '*' takes any run, including an empty one, and '?' takes exactly one character; matching is
    // case-sensitive and must cover the whole name.
    for (const auto& c : cases) {
        EXPECT_EQ(Path::Match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    }
}

TEST(Path, ValidateReportsEachProblem) {
    {
        testsupport::ReportRecorder rec;
        // 'C:/x' is absolute and holds a colon, so it gets two reports in that order. A file name,
        // when given, is added after the path inside the title's quotes.
        Path::Validate("C:/x", "");
        ASSERT_EQ(rec.Count(), 2u);
        EXPECT_EQ(rec.Reports()[0].title,
                  "Using absolute path 'C:/x'. You should only use relative paths.");
        EXPECT_EQ(rec.Reports()[0].message, "!boost::filesystem::path(path).is_absolute()");
        EXPECT_EQ(rec.Reports()[1].title,
                  "Platform-dependent path 'C:/x'. Symbols :*?|<> won't be available for Windows.");
        EXPECT_EQ(rec.Reports()[1].message, "path.find_first_of(\":*?|<>\") == -1");
    }
    {
        testsupport::ReportRecorder rec;
        Path::Validate("a\\b", "res.xml");
        ASSERT_EQ(rec.Count(), 1u);
        EXPECT_EQ(
            rec.Last().title,
            "Platform-dependent path 'a\\b in file 'res.xml''. You must use '/' instead of '\\'.");
        EXPECT_EQ(rec.Last().message, "path.find(\"\\\\\") == -1");
    }
    {
        testsupport::ReportRecorder rec;
        Path::Validate("/x", "");
        EXPECT_EQ(rec.Count(), 1u);
        // A relative name of letters, digits, '_', '-', '.' and '/' adds no report.
        Path::Validate("textures/ok_name-1.png", "res.xml");
        EXPECT_EQ(rec.Count(), 1u);
    }
}
