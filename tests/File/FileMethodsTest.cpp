/*
 * Tests the file helpers against a temporary write directory: which native paths count as existing
 * files, opening and reading through the virtual file system, preferring a localized copy, XML
 * parsing with its error modes, and the locale's defaults. The helpers read the global file system
 * and locale, so each test depends on the fixture setting and restoring them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "File/FileMethods.h"
#include "File/Locale.h"
#include "IO/VirtualFileSystem.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Utils/Xml.h"

namespace {

// Points the global virtual file system at a temporary write directory, and puts the
// global state back afterwards.
class FileMethodsTest : public testing::Test {
protected:
    void SetUp() override { IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path()); }
    // The locale is global too, so a folder left set here would redirect OpenFile and
    // LocalizedPath in the next test.
    void TearDown() override {
        IO::VirtualFileSystem::Instance().SetWriteDirectory(".");
        Core::Locale::Instance().SetLocalizedFolder("");
    }

    testsupport::TempDir dir;
};

// Reads the whole stream into a string; the pointer is dereferenced, so it must be non-null.
std::string ReadAll(const IO::StreamPtr& s) {
    std::vector<uint8_t> bytes;
    IO::ReadAllBytes(*s, bytes);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Only a regular file at the exact path counts. A directory, a named pipe, a name that differs in
// case, a path with a missing or non-directory component, an overlong name and the empty path all
// give false.
TEST_F(FileMethodsTest, NativeFileExists) {
    dir.Write("x.png", "x");
    dir.MakeDir("folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(File::NativeFileExists(dir / "x.png"));
    EXPECT_FALSE(File::NativeFileExists(dir / "X.png"));
    EXPECT_FALSE(File::NativeFileExists(dir / "folder"));
    EXPECT_FALSE(File::NativeFileExists(dir / "pipe"));
    EXPECT_FALSE(File::NativeFileExists(dir / "missing/x.png"));
    EXPECT_FALSE(File::NativeFileExists(dir / "x.png/y"));               // ENOTDIR
    EXPECT_FALSE(File::NativeFileExists(dir / std::string(5000, 'n')));  // ENAMETOOLONG
    EXPECT_FALSE(File::NativeFileExists(""));
}

TEST_F(FileMethodsTest, NativeFileExistsHaltsOnOtherErrors) {
    // A symbolic-link loop is neither missing nor present.
    ASSERT_EQ(::symlink("loop2", (dir / "loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (dir / "loop2").c_str()), 0);
    testsupport::ReportRecorder rec;
    EXPECT_FALSE(File::NativeFileExists(dir / "loop1"));
    // Exactly one report, and its message names the looped path.
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "Failed to find file: " + (dir / "loop1"));
}

TEST_F(FileMethodsTest, OpenFileThroughTheVirtualFileSystem) {
    dir.Write("data/a.txt", "alpha");
    // As these calls show, the last flag makes a missing file throw instead of giving a null
    // stream.
    EXPECT_EQ(ReadAll(File::OpenFile("data/a.txt", true, true)), "alpha");
    EXPECT_FALSE(File::OpenFile("data/none.txt", false, false));
    try {
        File::OpenFile("data/none.txt", true, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not found: data/none.txt");
    }

    std::vector<uint8_t> bytes = {'>'};
    // ReadFile appends to the vector, so '>' stays in front; a missing file leaves the six bytes
    // as they were.
    EXPECT_TRUE(File::ReadFile("data/a.txt", bytes, false));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ">alpha");
    EXPECT_FALSE(File::ReadFile("data/none.txt", bytes, false));
    EXPECT_EQ(bytes.size(), 6u);
}

TEST_F(FileMethodsTest, LocalizedVariantComesFirst) {
    dir.Write("text/a.txt", "english");
    dir.Write("de/text/a.txt", "deutsch");
    dir.Write("text/b.txt", "only english");
    EXPECT_EQ(File::LocalizedPath("text/a.txt"), "text/a.txt");  // off by default

    // With folder 'de', a path becomes 'de/' plus the path when that copy exists, and stays itself
    // otherwise; a first OpenFile argument of true skips the localized copy.
    Core::Locale::Instance().SetLocalizedFolder("de");
    EXPECT_EQ(File::LocalizedPath("text/a.txt"), "de/text/a.txt");
    EXPECT_EQ(File::LocalizedPath("text/b.txt"), "text/b.txt");
    EXPECT_EQ(ReadAll(File::OpenFile("text/a.txt", false, true)), "deutsch");
    EXPECT_EQ(ReadAll(File::OpenFile("text/a.txt", true, true)), "english");
    EXPECT_EQ(ReadAll(File::OpenFile("text/b.txt", false, true)), "only english");
    try {
        File::OpenFile("text/c.txt", false, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not found: text/c.txt");
    }
}

TEST_F(FileMethodsTest, ReadXmlParsesTheFileAsOpenFileOpensIt) {
    dir.Write("data/a.xml", "\xEF\xBB\xBF<english/>");
    dir.Write("de/data/a.xml", "<deutsch/>");
    dir.Write("data/bad.xml", "<r><unclosed></r>");
    testsupport::ReportRecorder rec;
    Xml::Document doc;
    const Xml::OnMalformed report = Xml::OnMalformed::Report("bad: ");

    Core::Locale::Instance().SetLocalizedFolder("de");
    // The localized copy wins by default; passing true after the handler reads the plain file, and
    // the three extra bytes before its root are accepted.
    ASSERT_TRUE(File::ReadXml("data/a.xml", doc, report));
    EXPECT_NE(doc.Root("deutsch"), nullptr);
    ASSERT_TRUE(File::ReadXml("data/a.xml", doc, report, true));
    EXPECT_NE(doc.Root("english"), nullptr);

    // A missing file: false and the document untouched, or OpenFile's error.
    EXPECT_FALSE(File::ReadXml("data/none.xml", doc, report, true));
    EXPECT_NE(doc.Root("english"), nullptr);
    EXPECT_EQ(rec.Count(), 0u);
    try {
        File::ReadXml("data/none.xml", doc, report, false, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not found: data/none.xml");
    }

    // A malformed file clears the document, returns false and sends one report starting with the
    // handler's prefix. A rethrowing handler raises the parser's error and adds no report.
    EXPECT_FALSE(File::ReadXml("data/bad.xml", doc, report, true, true));
    EXPECT_EQ(doc.Root(), nullptr);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message.compare(0, 5, "bad: "), 0) << rec.Last().message;
    EXPECT_THROW(File::ReadXml("data/bad.xml", doc, Xml::OnMalformed::Rethrow()),
                 rapidxml::parse_error);
    EXPECT_EQ(rec.Count(), 1u);
}

// Setting the language on a local Locale leaves the global instance at 'en'.
TEST(Locale, DefaultsAndFolder) {
    Core::Locale locale;
    EXPECT_EQ(locale.GetLanguage(), "en");
    EXPECT_FALSE(locale.IsLocalized());
    EXPECT_EQ(locale.GetFolder(), "");
    locale.SetLocalizedFolder("lang/de/");
    EXPECT_TRUE(locale.IsLocalized());
    EXPECT_EQ(locale.GetFolder(), "lang/de/");
    locale.SetLanguage("de");
    EXPECT_EQ(locale.GetLanguage(), "de");
    EXPECT_EQ(Core::Locale::Instance().GetLanguage(), "en");
}
