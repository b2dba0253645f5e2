/*
 * Checks IO::MemoryStream growing over its own buffer and over a caller's buffer, as read-only or
 * mutable, with seeks kept within the data and reported when they are not. Growable fills a
 * growable stream and seeks back to 0; Contents reads everything and puts the position back, so a
 * test can keep using the stream afterwards. The last tests use the stream helpers ReadAllBytes
 * and CopyStream on streams longer than a thousand bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IO/MemoryStream.h"
#include "Support/ReportRecorder.h"

namespace {

// The position is saved and restored so reading the whole contents does not move the caller's
// place.
std::string Contents(IO::MemoryStream& s) {
    const int32_t saved = s.Tell();
    s.Seek(0, IO::SeekBegin);
    std::string out(s.Size(), '\0');
    s.Read(&out[0], s.Size());
    s.Seek(saved, IO::SeekBegin);
    return out;
}

boost::intrusive_ptr<IO::MemoryStream> Growable(const std::string& bytes) {
    boost::intrusive_ptr<IO::MemoryStream> s(new IO::MemoryStream(0));
    s->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    s->Seek(0, IO::SeekBegin);
    return s;
}

}  // namespace

TEST(MemoryStream, ReadStopsAtTheEnd) {
    auto s = Growable("0123456789");
    s->Seek(7, IO::SeekBegin);
    char buf[8];
    // From position 7 only 3 of the 10 bytes are left.
    EXPECT_EQ(s->Read(buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(s->Read(buf, 8), 0u);
    EXPECT_EQ(s->Tell(), 10);
}

TEST(MemoryStream, SeekOrigins) {
    struct Case {
        int32_t start;
        int32_t offset;
        int origin;
        int32_t position;
        bool reported;
    };
    // Offsets landing outside 0..10 are held at the nearest end and reported once; from the end
    // both 4 and −4 land at 6, and 11 lands at 0.
    const Case cases[] = {
        {3, 0, IO::SeekBegin, 0, false},
        {3, 10, IO::SeekBegin, 10, false},
        {3, 11, IO::SeekBegin, 10, true},
        {3, -1, IO::SeekBegin, 0, true},
        {3, 4, IO::SeekCurrent, 7, false},
        {3, -3, IO::SeekCurrent, 0, false},
        {3, -4, IO::SeekCurrent, 0, true},
        {3, 8, IO::SeekCurrent, 10, true},
        {3, 4, IO::SeekEnd, 6, false},
        {3, -4, IO::SeekEnd, 6, false},
        {3, 0, IO::SeekEnd, 10, false},
        {3, 11, IO::SeekEnd, 0, true},
        {3, 5, 7, 3, false},  // unknown origin: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
        auto s = Growable("0123456789");
        s->Seek(c.start, IO::SeekBegin);
        testsupport::ReportRecorder rec;
        s->Seek(c.offset, c.origin);
        EXPECT_EQ(s->Tell(), c.position);
        EXPECT_EQ(rec.Count(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(rec.Last().message, "invalid argument: offset");
        }
    }
}

TEST(MemoryStream, FirstWriteIntoANewGrowableStream) {
    // Any report here fails the test: a new stream has an empty buffer to start with.
    IO::MemoryStream s(16);
    // Writing into the new stream grows it to exactly the 3 bytes written.
    EXPECT_EQ(s.Write("abc", 3), 3u);
    EXPECT_EQ(s.Size(), 3u);
    EXPECT_EQ(s.Tell(), 3);
    // A default stream reads and writes nothing.
    IO::MemoryStream none;
    char c;
    EXPECT_EQ(none.Read(&c, 1), 0u);
    EXPECT_EQ(none.Write("", 0), 0u);
}

TEST(MemoryStream, GrowableWritePastTheEndOverwritesThenAppends) {
    auto s = Growable("0123456789");
    s->Seek(8, IO::SeekBegin);
    // From position 8 the write replaces "89" and appends "cde": size 13.
    EXPECT_EQ(s->Write("abcde", 5), 5u);
    EXPECT_EQ(s->Size(), 13u);
    EXPECT_EQ(s->Tell(), 13);
    EXPECT_EQ(Contents(*s), "01234567abcde");
}

TEST(MemoryStream, OutsideBufferWritesAreCutAtItsEnd) {
    char data[6] = {'0', '1', '2', '3', '4', '5'};
    IO::MemoryStream s(data, 6, IO::MemoryStream::Mutable);
    s.Seek(4, IO::SeekBegin);
    // Only 2 of the 4 bytes fit in the caller's 6-byte buffer; the size does not change and a
    // write at the end gives 0.
    EXPECT_EQ(s.Write("abcd", 4), 2u);
    EXPECT_EQ(std::string(data, 6), "0123ab");
    EXPECT_EQ(s.Size(), 6u);
    EXPECT_EQ(s.Write("x", 1), 0u);
}

TEST(MemoryStream, ReadOnlyRefusesWrites) {
    const char data[4] = {'a', 'b', 'c', 'd'};
    for (int variant = 0; variant < 2; ++variant) {
        char copy[4];
        std::memcpy(copy, data, 4);
        // The ReadOnly flag and the const-pointer constructor both refuse writes with two reports,
        // leaving the position and the data unchanged.
        boost::intrusive_ptr<IO::MemoryStream> s(
            variant == 0 ? new IO::MemoryStream(copy, 4, IO::MemoryStream::ReadOnly)
                         : new IO::MemoryStream(static_cast<const void*>(copy), 4));
        testsupport::ReportRecorder rec;
        EXPECT_EQ(s->Write("zz", 2), 0u);
        EXPECT_TRUE(rec.HasMessage("_mode == Mutable"));
        EXPECT_TRUE(rec.HasMessage("cannot write to readonly stream"));
        EXPECT_EQ(s->Tell(), 0);
        EXPECT_EQ(std::string(copy, 4), "abcd");
    }
}

TEST(MemoryStream, OutsideBufferOfLengthZeroIsReportedAndStaysEmpty) {
    char data[1] = {'x'};
    testsupport::ReportRecorder rec;
    // A length of 0 is reported twice and gives a stream that reads and writes nothing, leaving
    // the caller's byte untouched.
    IO::MemoryStream s(data, 0, IO::MemoryStream::Mutable);
    EXPECT_TRUE(rec.HasMessage("length > 0"));
    EXPECT_TRUE(rec.HasMessage("invalid argument: length"));
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_EQ(s.Write("y", 1), 0u);
    EXPECT_EQ(data[0], 'x');
}

TEST(StreamUtils, ReadAllBytesAppendsFromThePosition) {
    std::string text(1300, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    auto s = Growable(text);
    s->Seek(5, IO::SeekBegin);
    std::vector<uint8_t> bytes = {1, 2};
    // Appends from position 5 after the existing {1, 2}: 2 + 1295 bytes.
    IO::ReadAllBytes(*s, bytes);
    ASSERT_EQ(bytes.size(), 2 + text.size() - 5);
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.end()), text.substr(5));

    IO::MemoryStream empty;
    std::vector<uint8_t> unchanged = {9};
    // An empty stream leaves the vector as it was.
    IO::ReadAllBytes(empty, unchanged);
    EXPECT_EQ(unchanged, std::vector<uint8_t>{9});
}

TEST(StreamUtils, CopyStreamCopiesToTheEnd) {
    std::string text(1030, 'q');
    // The last byte differs, so a copy that stopped short of the end would fail the check.
    text[1029] = 'z';
    auto in = Growable(text);
    IO::MemoryStream out;
    IO::CopyStream(*in, out);
    EXPECT_EQ(Contents(out), text);
}
