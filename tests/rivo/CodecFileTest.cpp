/*
 * Tests a small file layer with two parts. The first is a set of free functions that read and
 * write 32-bit words and floats lowest byte first, warning on stderr when the stream runs short or
 * a write fails. The second is a CodecFile wrapper that opens a path, or adopts stdin or stdout
 * without owning them, with a byte order. Two- and four-byte values are converted to that byte
 * order on each read and write, while single bytes pass through unchanged. Any other size is
 * refused, and an unknown order ends the process. The tests also cover line reads, seeks,
 * formatted writes and swap helpers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <string>

#include "rivo/CodecFile.h"
#include "Support/TempDir.h"

namespace {

// Reads the whole file byte by byte; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::string data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            data += char(c);
        }
        std::fclose(f);
    }
    return data;
}

}  // namespace

TEST(CodecFile, WordsAreWrittenLowestByteFirst) {
    testsupport::TempDir dir;
    const std::string path = dir / "words.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    WriteU32(f, 0x11223344u);
    WriteFloat(f, 1.0f);  // 0x3F800000
    std::fclose(f);
    EXPECT_EQ(Contents(path), std::string("\x44\x33\x22\x11\x00\x00\x80\x3F", 8));

    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(ReadU32(f), 0x11223344u);
    // The float is stored as its bit pattern, so 1.0f reads back as the word 0x3F800000.
    EXPECT_EQ(ReadU32(f), 0x3F800000u);
    std::fclose(f);
}

TEST(CodecFile, WordRoutinesWarnWhenTheStreamRunsShort) {
    testsupport::TempDir dir;
    dir.Write("short.bin", std::string("\x34\x12", 2));
    FILE* f = std::fopen((dir / "short.bin").c_str(), "rb");
    testing::internal::CaptureStderr();
    const uint32_t value = ReadU32(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning! File ran out in ReadU32\n");
    // Only two bytes exist, so the word is assembled from them, low byte first, after the warning.
    EXPECT_EQ(value, 0x1234u);  // what it could read
    std::fclose(f);

    // A full device takes the bytes into the stream's buffer and fails at the flush,
    // so the stream is unbuffered here.
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    testing::internal::CaptureStderr();
    // Every write to the device fails, so each routine prints its own warning, and the text is
    // compared exactly.
    WriteU32(full, 1);
    WriteFloat(full, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning! Write failed  WriteU32\nWarning! Write failed in WriteFloat\n");
    std::fclose(full);
}

TEST(CodecFile, RecordsApplyTheirByteOrderToTwoAndFourByteValues) {
    testsupport::TempDir dir;
    const struct {
        int order;
        const char* bytes;
    } cases[] = {
        {CODEC_ORDER_HOST, "\xAA\x02\x01\x04\x03\x02\x01"},
        {CODEC_ORDER_LITTLE, "\xAA\x02\x01\x04\x03\x02\x01"},
        {CODEC_ORDER_BIG, "\xAA\x01\x02\x01\x02\x03\x04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order);
        const std::string path = dir / "values.bin";
        CodecFile* out = CodecFileOpen(path.c_str(), "wb", c.order);
        ASSERT_NE(out, nullptr);
        const uint8_t byte = 0xAA;
        const uint16_t half = 0x0102;
        const uint32_t word = 0x01020304u;
        EXPECT_EQ(CodecFileWrite(out, &byte, 1), 1);
        EXPECT_EQ(CodecFileWrite(out, &half, 2), 1);
        EXPECT_EQ(CodecFileWrite(out, &word, 4), 1);
        // A three-byte value is refused: it returns 0 and writes nothing, so the file stays at 7
        // bytes.
        EXPECT_EQ(CodecFileWrite(out, &word, 3), 0);
        CodecFileClose(out);
        EXPECT_EQ(Contents(path), std::string(c.bytes, 7));

        CodecFile* in = CodecFileOpen(path.c_str(), "rb", c.order);
        ASSERT_NE(in, nullptr);
        uint8_t b = 0;
        uint16_t h = 0;
        uint32_t w = 0;
        EXPECT_EQ(CodecFileRead(in, &b, 1), 1);
        EXPECT_EQ(CodecFileRead(in, &h, 2), 1);
        // One byte plus one two-byte value puts the position at 3.
        EXPECT_EQ(CodecFileTell(in), 3);
        EXPECT_EQ(CodecFileRead(in, &w, 4), 1);
        EXPECT_EQ(b, 0xAA);
        EXPECT_EQ(h, 0x0102);
        EXPECT_EQ(w, 0x01020304u);
        // Reading past the last word returns 0 and sets end of file.
        EXPECT_EQ(CodecFileRead(in, &w, 4), 0);  // the end
        EXPECT_NE(CodecFileEof(in), 0);
        CodecFileClose(in);
    }
    EXPECT_EQ(CodecFileOpen((dir / "missing").c_str(), "rb", 0), nullptr);
}

TEST(CodecFile, UnknownByteOrderEndsTheProcess) {
    testsupport::TempDir dir;
    const std::string path = dir / "x.bin";
    auto run = [&] {
        // Order 3 is unknown; the process exits with code 1 only when a two-byte value needs
        // converting, since opening and single-byte writes succeed.
        CodecFile* f = CodecFileOpen(path.c_str(), "wb", 3);
        const uint16_t half = 1;
        CodecFileWrite(f, &half, 2);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Unknown byte order 3");
    // Single bytes have no order.
    CodecFile* f = CodecFileOpen(path.c_str(), "wb", 3);
    const uint8_t byte = 1;
    EXPECT_EQ(CodecFileWrite(f, &byte, 1), 1);
    CodecFileClose(f);
}

TEST(CodecFile, LinesSeekAndFormattedWrites) {
    testsupport::TempDir dir;
    const std::string path = dir / "text.txt";
    CodecFile* out = CodecFileOpen(path.c_str(), "w", CODEC_ORDER_LITTLE);
    // The return counts the characters written: "64 x 32\n" is 8 and "done\n" is 5, 13 in all.
    EXPECT_EQ(CodecFilePrintf(out, "%d x %d\n%s\n", 64, 32, "done"), 13);
    CodecFileClose(out);

    CodecFile* in = CodecFileOpen(path.c_str(), "r", CODEC_ORDER_LITTLE);
    char line[32];
    ASSERT_NE(CodecFileReadLine(in, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "64 x 32\n");
    // Seeking to offset 2 skips "64", so the next line begins at " x 32".
    EXPECT_EQ(CodecFileSeek(in, 2, SEEK_SET), 0);
    ASSERT_NE(CodecFileReadLine(in, line, sizeof line), nullptr);
    EXPECT_STREQ(line, " x 32\n");
    ASSERT_NE(CodecFileReadLine(in, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "done\n");
    // After the last line, a line read returns null and end of file is set.
    EXPECT_EQ(CodecFileReadLine(in, line, sizeof line), nullptr);
    EXPECT_NE(CodecFileEof(in), 0);
    CodecFileClose(in);

    // The standard streams are taken, never closed.
    CodecFile* standardOut = CodecFileStdout(CODEC_ORDER_BIG);
    ASSERT_NE(standardOut, nullptr);
    EXPECT_EQ(standardOut->stream, stdout);
    // An adopted stream is marked as not opened, so closing the wrapper leaves descriptor 1 valid,
    // which fcntl confirms.
    EXPECT_EQ(standardOut->opened, 0);
    CodecFileClose(standardOut);
    EXPECT_NE(::fcntl(1, F_GETFD), -1);
    CodecFile* standardIn = CodecFileStdin(CODEC_ORDER_HOST);
    EXPECT_EQ(standardIn->stream, stdin);
    CodecFileClose(standardIn);
}

TEST(CodecFile, ByteOrderSwaps) {
    // The host is little-endian.
    EXPECT_EQ(SwapLE16(0x1234), 0x1234);
    EXPECT_EQ(SwapBE16(0x1234), 0x3412);
    // The 24-bit swaps keep only the low three bytes, dropping the 0xFF, and big order reverses
    // them to 0x563412.
    EXPECT_EQ(SwapLE24(0xFF123456u), 0x123456u);
    EXPECT_EQ(SwapBE24(0xFF123456u), 0x563412u);
    EXPECT_EQ(SwapLE32(0x12345678u), 0x12345678u);
    EXPECT_EQ(SwapBE32(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapLE64(0x0102030405060708ull), 0x0102030405060708ull);
    EXPECT_EQ(SwapBE64(0x0102030405060708ull), 0x0807060504030201ull);
    // Swapping twice restores the value.
    EXPECT_EQ(SwapBE32(SwapBE32(0xCAFEF00Du)), 0xCAFEF00Du);
}
