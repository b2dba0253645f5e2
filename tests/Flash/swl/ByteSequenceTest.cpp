// The buffered reader of SWL files: reads across the buffer's end, large blocks,
// strings across refills, seeks, clones, and reads at the end of the file.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Flash/SwlWriter.h"
#include "Flash/swl/CByteSequence.h"
#include "IO/VirtualFileSystem.h"
#include "Support/TempDir.h"

namespace {

// The byte at each offset of a test file is offset * 7 + 3, plus one for each full 256 bytes
// before it, kept to its low 8 bits. Offset 1 gives 10, and offset 256 gives 1796, that is 4. The
// added term makes each 256-byte block differ from the one before it, so a read taken from the
// wrong block shows.
uint8_t PatternByte(size_t offset) {
    return static_cast<uint8_t>(offset * 7 + 3 + (offset >> 8));
}

// Builds the whole pattern file of the given size. Byte i is PatternByte(i), so any read can be
// checked against the offset it came from.
std::vector<uint8_t> PatternBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = PatternByte(i);
    }
    return bytes;
}

// Gives the little-endian 32-bit value of the four pattern bytes starting at offset, which is what
// readU32 must return there. The top byte is cast first because a byte promoted to int and shifted
// by 24 overflows int when it is 128 or more.
uint32_t PatternU32(size_t offset) {
    return PatternByte(offset) | (PatternByte(offset + 1) << 8) | (PatternByte(offset + 2) << 16) |
           (static_cast<uint32_t>(PatternByte(offset + 3)) << 24);
}

// Each test writes its files into a fresh temporary folder set as the file system's write folder,
// and the readers open the bare names there. TearDown points the write folder back to the current
// folder.
class ByteSequenceTest : public testing::Test {
protected:
    void SetUp() override { IO::VirtualFileSystem::Instance().SetWriteDirectory(_dir.Path()); }
    void TearDown() override { IO::VirtualFileSystem::Instance().SetWriteDirectory("."); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        swltest::WriteFileBytes(_dir / name, bytes);
    }

    testsupport::TempDir _dir;
};

TEST_F(ByteSequenceTest, FixedReadsAcrossTheBufferEndEqualReadsInsideIt) {
    Write("data.bin", PatternBytes(3000));
    // Starts 1021 to 1023 put the four bytes of readU32 across offset 1024. 1020 ends right at
    // that offset and 1024 begins at it. 2046 puts readU32 across offset 2048.
    for (uint32_t start : {0u, 1020u, 1021u, 1022u, 1023u, 1024u, 2046u}) {
        SCOPED_TRACE(start);
        CByteSequence reader("data.bin");
        // Walking up to the start in small steps leaves the buffer where it was.
        uint8_t skip[8];
        // For start 1020 the last record ends at 1016, so the seek then moves four bytes on. For
        // start 0 no record is read.
        for (uint32_t at = 0; at + 8 <= start; at += 8) {
            ASSERT_TRUE(reader.readRecord(skip, 8));
        }
        ASSERT_TRUE(reader.seek(start));
        uint32_t value = 0;
        ASSERT_TRUE(reader.readU32(value));
        EXPECT_EQ(value, PatternU32(start));
        uint16_t half = 0;
        ASSERT_TRUE(reader.readU16(half));
        EXPECT_EQ(half, PatternByte(start + 4) | (PatternByte(start + 5) << 8));
        EXPECT_EQ(reader.tell(), start + 6);
    }
}

TEST_F(ByteSequenceTest, BlockReadsDeliverTheBytesAndLeaveTheReaderAfterThem) {
    const std::vector<uint8_t> bytes = PatternBytes(12000);
    Write("data.bin", bytes);
    struct Case {
        uint32_t start;
        uint32_t size;
    };
    // Each case first reads a U32 at 0, so the reader already holds bytes when it seeks to the
    // block. The blocks range from 600 to 5000 bytes and start both inside and past the first 1024
    // bytes.
    for (const Case& c :
         {Case{3001, 5000}, Case{700, 600}, Case{1000, 1024}, Case{5, 1025}, Case{10000, 1000}}) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.size));
        CByteSequence reader("data.bin");
        uint32_t first = 0;
        ASSERT_TRUE(reader.readU32(first));
        ASSERT_TRUE(reader.seek(c.start));
        std::vector<uint8_t> block(c.size);
        // readBytes returns how many bytes it delivered. For the {10000, 1000} case the block ends
        // at 11000, which leaves room for the U32 read after it.
        EXPECT_EQ(reader.readBytes(block.data(), c.size), c.size);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + c.start));
        EXPECT_EQ(reader.tell(), c.start + c.size);
        uint32_t next = 0;
        ASSERT_TRUE(reader.readU32(next));
        EXPECT_EQ(next, PatternU32(c.start + c.size));
    }
    // Past the end only the bytes there are come, and the reader stands at the end.
    CByteSequence reader("data.bin");
    ASSERT_TRUE(reader.seek(9000));
    std::vector<uint8_t> block(5000);
    // From 9000 only 12000 − 9000 = 3000 of the 5000 bytes asked for exist.
    EXPECT_EQ(reader.readBytes(block.data(), 5000), 3000u);
    EXPECT_EQ(reader.tell(), 12000u);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST_F(ByteSequenceTest, StringsAreReadAcrossRefills) {
    // The file holds 1000 pattern bytes, then 2500 'q' with its 0 at offset 3500, then "ok" with
    // its 0 ending at 3504, then "end" with no 0, for 3507 bytes in all.
    std::vector<uint8_t> bytes = PatternBytes(1000);
    const std::string text(2500, 'q');
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), {'o', 'k', 0, 'e', 'n', 'd'});
    Write("strings.bin", bytes);

    CByteSequence reader("strings.bin");
    ASSERT_TRUE(reader.seek(1000));
    std::string out;
    ASSERT_TRUE(reader.readString(out));
    EXPECT_EQ(out, text);
    // The reader stands one past the terminator: 1000 + 2500 characters + 1.
    EXPECT_EQ(reader.tell(), 3501u);
    ASSERT_TRUE(reader.readString(out));
    EXPECT_EQ(out, "ok");
    // The last string has no terminator: it fails with what it found.
    EXPECT_FALSE(reader.readString(out));
    EXPECT_EQ(out, "end");
    EXPECT_EQ(reader.tell(), reader.fileSize());
}

TEST_F(ByteSequenceTest, SeeksInsideAndOutsideTheBuffer) {
    Write("data.bin", PatternBytes(6000));
    CByteSequence reader("data.bin");
    uint32_t value = 0;
    // The offsets jump forward and back, by thousands and by a little. 5996 reads the last four
    // bytes of the file.
    for (uint32_t offset : {10u, 5000u, 20u, 1020u, 5996u, 0u}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(reader.seek(offset));
        EXPECT_EQ(reader.tell(), offset);
        ASSERT_TRUE(reader.readU32(value));
        EXPECT_EQ(value, PatternU32(offset));
    }
    // Seeking to the file size itself succeeds, though no bytes follow it. A seek past the size
    // fails and leaves the position at 6000.
    EXPECT_TRUE(reader.seek(6000));
    EXPECT_FALSE(reader.readU32(value));
    EXPECT_FALSE(reader.seek(6001));
    EXPECT_FALSE(reader.seek(0xffffffffu));
    EXPECT_EQ(reader.tell(), 6000u);
}

TEST_F(ByteSequenceTest, AClonePicksUpWhereTheSourceStandsAndGoesOnAlone) {
    Write("data.bin", PatternBytes(4000));
    CByteSequence reader("data.bin");
    ASSERT_TRUE(reader.seek(1010));
    uint32_t value = 0;
    ASSERT_TRUE(reader.readU32(value));
    std::unique_ptr<CByteSequence> copy = reader.clone();
    // The copy stands at 1014, that is 1010 + 4, and moves on its own from there.
    EXPECT_EQ(copy->tell(), 1014u);
    EXPECT_EQ(copy->path(), "data.bin");

    // The copy reads across the buffer's end and on from its own stream.
    std::vector<uint8_t> block(2000);
    // 1014 + 2000 = 3014, which is where the copy's next U32 comes from.
    ASSERT_EQ(copy->readBytes(block.data(), 2000), 2000u);
    EXPECT_EQ(block[0], PatternByte(1014));
    ASSERT_TRUE(copy->readU32(value));
    EXPECT_EQ(value, PatternU32(3014));
    // The source has not moved.
    ASSERT_TRUE(reader.readU32(value));
    EXPECT_EQ(value, PatternU32(1014));
    ASSERT_TRUE(reader.readU32(value));
    EXPECT_EQ(value, PatternU32(1018));
    ASSERT_TRUE(reader.seek(3500));
    ASSERT_TRUE(reader.readU32(value));
    EXPECT_EQ(value, PatternU32(3500));
    // The copy is still at 3018 after the source's reads and its seek, so the two do not share a
    // position.
    ASSERT_TRUE(copy->readU32(value));
    EXPECT_EQ(value, PatternU32(3018));
}

TEST_F(ByteSequenceTest, ReadsAtTheEndOfAShortFileFail) {
    Write("short.bin", {1, 2, 3, 4, 5, 6});
    CByteSequence reader("short.bin");
    uint32_t value = 0;
    // Bytes 1 to 4 are read little-endian, lowest byte first.
    ASSERT_TRUE(reader.readU32(value));
    EXPECT_EQ(value, 0x04030201u);
    // A failed read leaves the reader where it was.
    EXPECT_FALSE(reader.readU32(value));
    EXPECT_EQ(reader.tell(), 4u);
    // At 4 the position is already a multiple of 4, so the padding skips nothing and succeeds.
    EXPECT_TRUE(reader.skipPadding());
    EXPECT_EQ(reader.tell(), 4u);
    uint8_t record[8];
    // An 8-byte record needs more than the two bytes left, so it fails. readBytes then takes those
    // two bytes and ends at 6.
    EXPECT_FALSE(reader.readRecord(record, 8));
    std::string text;
    uint8_t bytes[10];
    EXPECT_EQ(reader.readBytes(bytes, 10), 2u);
    EXPECT_EQ(bytes[1], 6);
    // Padding to 8 would leave the file.
    EXPECT_FALSE(reader.skipPadding());
    uint16_t half = 0;
    // At the end every read fails: readU16 and readString return false, and readBytes delivers 0.
    EXPECT_FALSE(reader.readU16(half));
    EXPECT_FALSE(reader.readString(text));
    EXPECT_EQ(reader.readBytes(bytes, 10), 0u);

    Write("empty.bin", {});
    // An empty file still opens. At offset 0 the padding has nothing to skip.
    CByteSequence empty("empty.bin");
    EXPECT_EQ(empty.fileSize(), 0u);
    EXPECT_FALSE(empty.readU16(half));
    EXPECT_TRUE(empty.skipPadding());
}

TEST_F(ByteSequenceTest, AMissingFileThrowsFileNotFound) {
    // The constructor throws std::runtime_error naming the path when the file cannot be found.
    try {
        CByteSequence reader("nowhere.swl");
        FAIL() << "opened a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "File not found: nowhere.swl");
    }
}

}  // namespace
