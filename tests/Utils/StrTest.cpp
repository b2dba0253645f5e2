/*
 * Checks the string helpers used on paths and lists: splitting with and without trimming,
 * splitting into a sorted set, non-overlapping replacement, slash normalization, extension
 * removal, prefix cutting and line indentation. Each is tried with empty and degenerate inputs as
 * well.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Support/ReportRecorder.h"
#include "Utils/Str.h"

using Parts = std::vector<std::string>;

TEST(Str, SplitKeepsEmptyPartsAndTrimsSpacesOnly) {
    // Every separator starts a new part, so empty input gives one empty part and a lone separator
    // gives two.
    EXPECT_EQ(Str::Split("a;;b", ';'), (Parts{"a", "", "b"}));
    EXPECT_EQ(Str::Split("abc", ';'), (Parts{"abc"}));
    EXPECT_EQ(Str::Split("", ';'), (Parts{""}));
    EXPECT_EQ(Str::Split(";", ';'), (Parts{"", ""}));
    EXPECT_EQ(Str::Split(" a , b,c ", ','), (Parts{" a ", " b", "c "}));
    // Trimming removes spaces only: the tab survives, and "  " becomes an empty part.
    EXPECT_EQ(Str::Split(" a , b,c ", ',', true), (Parts{"a", "b", "c"}));
    EXPECT_EQ(Str::Split("\ta ,  ", ',', true), (Parts{"\ta", ""}));
}

TEST(Str, SplitToSetSortsAndDropsEmptyParts) {
    // Both ',' and '|' separate parts. Whitespace, including tabs and line breaks, is trimmed,
    // empty parts are dropped and duplicates merge.
    EXPECT_EQ(Str::SplitToSet(" ui, common|ui ,,"), (std::set<std::string>{"common", "ui"}));
    EXPECT_EQ(Str::SplitToSet("\tb\r\n|a"), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(Str::SplitToSet("").empty());
    EXPECT_TRUE(Str::SplitToSet(" , | ").empty());
}

TEST(Str, ReplaceAll) {
    EXPECT_EQ(Str::ReplaceAll("a.b.c", ".", "::"), "a::b::c");
    // Matching resumes after each replacement, so "aaa" gives one match plus a leftover "a". An
    // empty pattern leaves the text unchanged.
    EXPECT_EQ(Str::ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(Str::ReplaceAll("aaa", "aa", "a"), "aa");
    EXPECT_EQ(Str::ReplaceAll("abc", "x", "y"), "abc");
    EXPECT_EQ(Str::ReplaceAll("abc", "", "y"), "abc");
    EXPECT_EQ(Str::ReplaceAll("", "a", "b"), "");
}

TEST(Str, NormalizeSlashes) {
    // Backslashes become slashes, and each pair of slashes collapses once, so three in a row
    // become two.
    EXPECT_EQ(Str::NormalizeSlashes("a\\\\b//c"), "a/b/c");
    EXPECT_EQ(Str::NormalizeSlashes("a///b"), "a//b");
    EXPECT_EQ(Str::NormalizeSlashes("\\dir\\f.png"), "/dir/f.png");
    EXPECT_EQ(Str::NormalizeSlashes("plain"), "plain");
}

TEST(Str, RemoveExtension) {
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"a/b.c.png", "a/b.c"},
        {"dir.x/file", "dir.x/file"},
        {"dir.x\\file", "dir.x\\file"},
        {".png", ""},
        {"file", "file"},
        {"", ""},
        {"a.b/c.d", "a.b/c"},
        {"file.", "file"},
    };
    // Only a dot after the last '/' or '\\' starts an extension. A leading dot strips the whole
    // name, and a trailing dot is simply dropped.
    for (const auto& c : cases) {
        EXPECT_EQ(Str::RemoveExtension(c.path), c.result) << c.path;
    }
}

TEST(Str, CutPrefix) {
    std::string s = "textures/a.png";
    EXPECT_TRUE(Str::CutPrefix(s, "textures/"));
    EXPECT_EQ(s, "a.png");
    EXPECT_FALSE(Str::CutPrefix(s, "fonts/"));
    EXPECT_EQ(s, "a.png");
    // An empty prefix matches and changes nothing, while a prefix longer than the text does not
    // match.
    EXPECT_TRUE(Str::CutPrefix(s, ""));
    EXPECT_EQ(s, "a.png");
    EXPECT_FALSE(Str::CutPrefix(s, "a.png.bak"));
    EXPECT_EQ(s, "a.png");

    testsupport::ReportRecorder rec;
    // A null prefix is reported, returns false and leaves the string as it was.
    EXPECT_FALSE(Str::CutPrefix(s, nullptr));
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "false");
    EXPECT_EQ(s, "a.png");
}

TEST(Str, IndentLines) {
    // The indent goes before each line start but not after a final newline. The third argument
    // skips the first line, and empty text gets one indent unless that flag is set.
    EXPECT_EQ(Str::IndentLines("one\ntwo\n", "  "), "  one\n  two\n");
    EXPECT_EQ(Str::IndentLines("one\ntwo", "  ", true), "one\n  two");
    EXPECT_EQ(Str::IndentLines("\n\n", "-"), "-\n-\n");
    EXPECT_EQ(Str::IndentLines("", "  "), "  ");
    EXPECT_EQ(Str::IndentLines("", "  ", true), "");
}
