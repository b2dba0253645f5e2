/*
 * Checks ZipArchive against a fresh archive that a helper writes in SetUp, holding a stored random
 * member, a deflated text member, a large deflated member under a directory and an empty member.
 * Tests open it from a file stream or from an in-memory copy of its bytes, call ReadFile, and
 * check the returned bytes and the messages a ReportRecorder captures. Damaged copies of the bytes
 * show which message each failure yields and that a failed read leaves the caller's vector as it
 * was.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "IO/FileStream.h"
#include "IO/MemoryStream.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Support/ZipWriter.h"
#include "ZipArchive.h"

namespace {

using Member = testsupport::ZipMember;
using testsupport::WriteZip;

// Deterministic bytes from a linear congruential step with the fixed seed 12345, each byte being
// the top 8 bits of the 32-bit state, so every run builds the same archive; the unsigned
// arithmetic wraps modulo 2^32.
std::string Pseudorandom(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Writes the bytes into a memory stream and seeks back to offset 0 so the archive reads from the
// start.
IO::InputStreamPtr MemoryStreamOf(const std::string& bytes) {
    boost::intrusive_ptr<IO::MemoryStream> s(new IO::MemoryStream(0));
    s->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    s->Seek(0, IO::SeekBegin);
    return s;
}

std::string AsString(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

class ZipArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text += "line " + std::to_string(i) + "\n";
        // The members cover stored and deflated data, a name with a directory part, a large member
        // and a zero-length one; SetUp keeps the written file's raw bytes for the in-memory tests.
        members = {
            {"stored.bin", Pseudorandom(3000), false},
            {"deflated.txt", text, true},
            {"dir/big.bin", Pseudorandom(200000), true},
            {"empty.txt", "", false},
        };
        WriteZip(dir / "a.zip", members);
        zipBytes = dir.Read("a.zip");
    }

    testsupport::TempDir dir;
    std::vector<Member> members;
    std::string zipBytes;
};

}  // namespace

TEST_F(ZipArchiveTest, MembersReadBackExactly) {
    // From a file stream and from memory.
    const std::vector<IO::InputStreamPtr> streams = {
        new IO::FileStream(dir / "a.zip", IO::FileStream::kRead, IO::FileStream::kOpenExisting),
        MemoryStreamOf(zipBytes)};
    for (const IO::InputStreamPtr& stream : streams) {
        ZipArchive zip(stream);
        for (const Member& m : members) {
            SCOPED_TRACE(m.name);
            // Starting from non-empty contents shows that ReadFile replaces the vector rather than
            // appending, down to an empty result for empty.txt.
            std::vector<uint8_t> bytes = {'o', 'l', 'd'};
            zip.ReadFile(m.name, bytes);
            EXPECT_EQ(bytes.size(), m.data.size());
            EXPECT_TRUE(AsString(bytes) == m.data);
        }
    }
}

TEST_F(ZipArchiveTest, ArchiveKeepsItsStreamAlive) {
    std::unique_ptr<ZipArchive> zip;
    {
        // This is the only reference the test holds, and it ends with the block, so the later read
        // works only if the archive holds its own reference to the stream.
        IO::InputStreamPtr stream = MemoryStreamOf(zipBytes);
        zip.reset(new ZipArchive(stream));
    }
    std::vector<uint8_t> bytes;
    zip->ReadFile("deflated.txt", bytes);
    EXPECT_TRUE(AsString(bytes) == members[1].data);
}

TEST_F(ZipArchiveTest, MissingMemberIsReportedAndLeavesTheVector) {
    ZipArchive zip(MemoryStreamOf(zipBytes));
    // The recorder is created after the archive, so only reports from ReadFile are counted.
    testsupport::ReportRecorder rec;
    std::vector<uint8_t> bytes = {1, 2, 3};
    zip.ReadFile("nope.txt", bytes);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "cannot locate file nope.txt");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    // Names match with their letter case.
    zip.ReadFile("Stored.bin", bytes);
    EXPECT_EQ(rec.Last().message, "cannot locate file Stored.bin");
}

TEST_F(ZipArchiveTest, StreamThatIsNotAnArchive) {
    const std::vector<std::string> inputs = {
        std::string("this is plain text, not a zip archive at all"),
        zipBytes.substr(0, zipBytes.size() / 2),  // the central directory is gone
        std::string(1, 'P'),
    };
    for (const std::string& input : inputs) {
        testsupport::ReportRecorder rec;
        // Each input fails while the archive is constructed; every later ReadFile then reports
        // that no archive is open.
        ZipArchive zip(MemoryStreamOf(input));
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().message, "cannot open file stream");
        std::vector<uint8_t> bytes = {7};
        zip.ReadFile("stored.bin", bytes);
        EXPECT_EQ(rec.Last().message, "archive is not opened");
        EXPECT_EQ(bytes, std::vector<uint8_t>{7});
    }
    testsupport::ReportRecorder rec;
    // Braces are needed here: with parentheses this line would declare a function named none.
    ZipArchive none{IO::InputStreamPtr()};
    EXPECT_EQ(rec.Last().message, "cannot open file stream");
}

TEST_F(ZipArchiveTest, MemberOffsetPastTheEndFailsItsSeek) {
    // Point the first directory entry's local header far past the end of the stream:
    // the seek there must fail (and not be clamped and read from the wrong place).
    std::string damaged = zipBytes;
    const size_t entry = damaged.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(entry, std::string::npos);
    const char offset[4] = {'\xf0', '\xff', '\xff', '\x7f'};
    // The offset field 42 bytes into the first directory entry is replaced; that entry belongs to
    // stored.bin, so only that member's read fails.
    damaged.replace(entry + 42, 4, offset, 4);
    ZipArchive zip(MemoryStreamOf(damaged));
    testsupport::ReportRecorder rec;
    std::vector<uint8_t> bytes = {1};
    zip.ReadFile("stored.bin", bytes);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "cannot open file stored.bin");
    EXPECT_EQ(bytes, std::vector<uint8_t>{1});
    // The other members are still readable.
    zip.ReadFile("deflated.txt", bytes);
    EXPECT_TRUE(AsString(bytes) == members[1].data);
}

TEST_F(ZipArchiveTest, DamagedMemberDataIsReported) {
    // Flip one byte inside the stored member's data: the read completes but the CRC
    // check at closing fails.
    std::string damaged = zipBytes;
    // Stored data is copied unchanged, so its first 64 bytes locate it in the archive; 100 bytes
    // in is still inside its 3000 bytes, and XOR with 0x55 always changes the byte.
    const size_t at = damaged.find(members[0].data.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    damaged[at + 100] = static_cast<char>(damaged[at + 100] ^ 0x55);
    {
        ZipArchive zip(MemoryStreamOf(damaged));
        testsupport::ReportRecorder rec;
        std::vector<uint8_t> bytes;
        zip.ReadFile("stored.bin", bytes);
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_EQ(rec.Last().message, "cannot close file stored.bin");
    }
    // Cut the archive inside the deflated data but keep its central directory: the
    // local data is short, so reading fails instead of running past the stream.
    const size_t big = zipBytes.find("dir/big.bin");
    ASSERT_NE(big, std::string::npos);
    std::string holed = zipBytes;
    for (size_t i = big + 200; i < big + 60000 && i < holed.size(); ++i)
        holed[i] = 0;
    ZipArchive zip(MemoryStreamOf(holed));
    testsupport::ReportRecorder rec;
    std::vector<uint8_t> bytes;
    zip.ReadFile("dir/big.bin", bytes);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "cannot read file dir/big.bin");
    // The test only requires the partial result to be shorter than the member.
    EXPECT_LT(bytes.size(), members[2].data.size());
}
