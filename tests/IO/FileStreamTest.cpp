/*
 * Checks IO::FileStream on files in a temporary folder: how the open and create modes decide
 * validity and what the file holds afterwards, exact file names, seeking and switching between
 * reading and writing, and what an invalid stream does. A ReportRecorder counts the reports the
 * stream raises, so cases expecting none also check that nothing was reported. Each table case
 * gets its own folder, and the stream is destroyed before the file is read back.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "IO/FileStream.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

// True for any path stat finds, folders included.
bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST(FileStream, CreateModes) {
    struct Case {
        int openMode;
        int createMode;
        bool exists;
        bool valid;
        const char* after;  // file contents after writing "xy" (valid writable streams)
        const char* report;
    };
    // The table expects: open mode 0 reads an existing file and reports create modes 1 and 2; open
    // mode 1 with create mode 0 writes into an existing file only, 1 also creates a missing one, 2
    // starts empty; create mode 3 and open mode 2 give invalid streams without a report.
    const Case cases[] = {
        {0, 0, true, true, nullptr, nullptr},
        {0, 0, false, false, nullptr, nullptr},
        {0, 1, true, false, nullptr, "invalid argument: createMode"},
        {0, 2, false, false, nullptr, "invalid argument: createMode"},
        {1, 0, true, true, "xyCDEF", nullptr},
        {1, 0, false, false, nullptr, nullptr},
        {1, 1, true, true, "xyCDEF", nullptr},
        {1, 1, false, true, "xy", nullptr},
        {1, 2, true, true, "xy", nullptr},
        {1, 2, false, true, "xy", nullptr},
        {1, 3, true, false, nullptr, nullptr},
        {2, 0, true, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.openMode << " create " << c.createMode
                                        << (c.exists ? " existing" : " missing"));
        testsupport::TempDir dir;
        const std::string path = dir / "f.bin";
        if (c.exists) {
            dir.Write("f.bin", "ABCDEF");
        }
        testsupport::ReportRecorder rec;
        {
            boost::intrusive_ptr<IO::FileStream> s(
                new IO::FileStream(path, c.openMode, c.createMode));
            EXPECT_EQ(s->IsValid(), c.valid);
            if (c.valid && c.openMode == 0) {
                char buf[8];
                EXPECT_EQ(s->Read(buf, 8), 6u);
                EXPECT_EQ(std::string(buf, 6), "ABCDEF");
            }
            if (c.valid && c.openMode == 1) {
                EXPECT_EQ(s->Write("xy", 2), 2u);
            }
        }
        // A writable case checks the new contents; otherwise a missing file must still be missing
        // and an existing one unchanged.
        if (c.after) {
            EXPECT_EQ(dir.Read("f.bin"), c.after);
        } else if (!c.exists) {
            EXPECT_FALSE(Exists(path));
        } else {
            EXPECT_EQ(dir.Read("f.bin"), "ABCDEF");
        }
        if (c.report) {
            EXPECT_TRUE(rec.HasMessage(c.report));
        } else {
            EXPECT_EQ(rec.Count(), 0u);
        }
    }
}

// A name differing only in case, or a folder, does not open.
TEST(FileStream, ReadingNeedsTheExactNameOfAFile) {
    testsupport::TempDir dir;
    dir.Write("x.png", "data");
    dir.MakeDir("folder");
    EXPECT_TRUE(IO::FileStream(dir / "x.png", 0, 0).IsValid());
    EXPECT_FALSE(IO::FileStream(dir / "X.png", 0, 0).IsValid());
    EXPECT_FALSE(IO::FileStream(dir / "folder", 0, 0).IsValid());
    EXPECT_FALSE(IO::FileStream(dir / "folder", 1, 0).IsValid());
}

TEST(FileStream, SeekTellAndMixedReadWrite) {
    testsupport::TempDir dir;
    IO::FileStream s(dir / "f", 1, 2);
    ASSERT_TRUE(s.IsValid());
    EXPECT_EQ(s.Write("0123456789", 10), 10u);
    // Ten bytes: 4 back from the end is 6, and 2 back from there is 4.
    s.Seek(-4, IO::SeekEnd);
    EXPECT_EQ(s.Tell(), 6);
    s.Seek(-2, IO::SeekCurrent);
    EXPECT_EQ(s.Tell(), 4);
    s.Seek(2, IO::SeekBegin);
    // A write straight after a read, and a read straight after a write, without seeking.
    char c;
    EXPECT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, '2');
    // Position 3 is after reading '2', so 'X' replaces '3' and the next read gives '4'.
    EXPECT_EQ(s.Write("X", 1), 1u);
    EXPECT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, '4');
    // Flushed so the file on disk shows the write before it is read back.
    s.Flush();
    EXPECT_EQ(dir.Read("f"), "012X456789");
}

TEST(FileStream, OperationsOnAnInvalidStreamDoNothing) {
    testsupport::TempDir dir;
    IO::FileStream s(dir / "missing", 0, 0);
    testsupport::ReportRecorder rec;
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_EQ(s.Write("a", 1), 0u);
    EXPECT_EQ(s.Tell(), -1);
    s.Seek(0, IO::SeekBegin);
    s.Flush();
    // Read, Write, Tell, Seek and Flush each raise one report; the last is "IsValid()".
    EXPECT_EQ(rec.Count(), 5u);
    EXPECT_EQ(rec.Last().message, "IsValid()");
}
