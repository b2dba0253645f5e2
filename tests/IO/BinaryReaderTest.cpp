/*
 * Checks IO::BinaryReader over an in-memory stream: little-endian integers and floats, strings
 * with a 4-byte length before their bytes, and failure on short input. The throwing forms raise
 * std::system_error with the IOError category's code 8, "failed to read", while the forms taking a
 * boost error_code store that code and return what they could. StreamOf writes the bytes into a
 * growable MemoryStream and seeks back to 0 before handing it over. The last test checks every
 * message of the IOError category and that both error-code views share one category object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "IO/BinaryReader.h"
#include "IO/IOError.h"
#include "IO/MemoryStream.h"

namespace {

IO::InputStreamPtr StreamOf(const std::vector<uint8_t>& bytes) {
    boost::intrusive_ptr<IO::MemoryStream> s(new IO::MemoryStream(0));
    s->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end; without this seek every read would fail.
    s->Seek(0, IO::SeekBegin);
    return s;
}

// Code 8 is the one whose message is "failed to read" in the category table below.
void ExpectReadFailed(const std::system_error& e) {
    EXPECT_EQ(e.code().value(), 8);
    EXPECT_STREQ(e.code().category().name(), "IOError");
    EXPECT_STREQ(e.what(), "failed to read");
}

}  // namespace

TEST(BinaryReader, ReadsLittleEndianValues) {
    float f = -2.5f;
    uint8_t fb[4];
    std::memcpy(fb, &f, 4);
    // 2 + 4 + 1 + 4 + 7 + 4 = 22 bytes are read; the trailing 0xaa is left, so Tell gives 22.
    IO::InputStreamPtr s = StreamOf({0x01,  0x02,                                 // u16
                                     0x78,  0x56,  0x34,  0x12,                   // u32
                                     0xfe,                                        // u8
                                     fb[0], fb[1], fb[2], fb[3],                  // float
                                     3,     0,     0,     0,     'a', '\0', 'c',  // string
                                     0,     0,     0,     0,                      // empty string
                                     0xaa});
    IO::BinaryReader r(s);
    EXPECT_EQ(r.ReadUInt16(), 0x0201);
    EXPECT_EQ(r.ReadUInt32(), 0x12345678u);
    EXPECT_EQ(r.ReadUInt8(), 0xfe);
    EXPECT_EQ(r.ReadFloat(), -2.5f);
    // The length 3 is followed by three bytes, and the embedded NUL is kept.
    EXPECT_EQ(r.ReadString(), std::string("a\0c", 3));
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(s->Tell(), 22);
}

TEST(BinaryReader, ShortReadsThrowFailedToRead) {
    IO::InputStreamPtr s = StreamOf({1, 2});
    IO::BinaryReader r(s);
    try {
        // Only 2 of the 4 bytes are there.
        r.ReadUInt32();
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        ExpectReadFailed(e);
    }
    // The bytes that did come were consumed.
    EXPECT_EQ(s->Tell(), 2);
    // With the stream used up, every kind of read throws.
    EXPECT_THROW(r.ReadUInt8(), std::system_error);
    EXPECT_THROW(r.ReadUInt16(), std::system_error);
    EXPECT_THROW(r.ReadFloat(), std::system_error);
    EXPECT_THROW(r.ReadString(), std::system_error);
}

TEST(BinaryReader, ErrorCodeFormsKeepWhatCame) {
    IO::BinaryReader r(StreamOf({0x7f}));
    boost::system::error_code ec;
    // The one byte that came is returned as 0x7f, with the missing upper bytes zero.
    EXPECT_EQ(r.ReadUInt32(ec), 0x7fu);
    EXPECT_EQ(ec.value(), 8);
    EXPECT_EQ(ec.category(), IO::IOErrorCategory());
    EXPECT_EQ(ec.message(), "failed to read");

    // An error stored before the call gives an empty string even when the bytes are there.
    IO::BinaryReader r2(StreamOf({1, 0, 0, 0, 'x'}));
    boost::system::error_code earlier = IO::MakeErrorCode(IO::IOError::ReadFailed);
    // Length 1 and 'x' follow, but the error passed in makes the read give an empty string.
    EXPECT_EQ(r2.ReadString(earlier), "");
}

TEST(BinaryReader, StringLongerThanTheStreamFails) {
    // A count near 4 GiB over a few bytes must fail without taking the memory first.
    IO::BinaryReader r(StreamOf({0xff, 0xff, 0xff, 0xff, 'a', 'b'}));
    boost::system::error_code ec;
    EXPECT_EQ(r.ReadString(ec), "");
    EXPECT_EQ(ec.value(), 8);

    // A length of 5 over two bytes fails the same way through the throwing form.
    IO::BinaryReader r2(StreamOf({5, 0, 0, 0, 'a', 'b'}));
    try {
        r2.ReadString();
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        ExpectReadFailed(e);
    }
}

TEST(IOError, CategoryNamesItsCodes) {
    const boost::system::error_category& cat = IO::IOErrorCategory();
    EXPECT_STREQ(cat.name(), "IOError");
    const char* messages[] = {
        "success",        "invalid argument", "read only",      "unexpected end of stream",
        "failed to open", "failed to close",  "failed to seek", "failed to find position",
        "failed to read", "failed to write",  "failed to flush"};
    // Codes 0 to 10 have messages; 11 and −1 fall outside and get the unknown text.
    for (int code = 0; code <= 10; ++code) {
        EXPECT_EQ(cat.message(code), messages[code]);
    }
    EXPECT_EQ(cat.message(11), "Unknown IOError value");
    EXPECT_EQ(cat.message(-1), "Unknown IOError value");
    // The standard view is one and the same category.
    std::error_code a = IO::MakeStdErrorCode(IO::IOError::SeekFailed);
    std::error_code b = IO::MakeStdErrorCode(IO::IOError::ReadFailed);
    // Different codes from the std view point to the same category object.
    EXPECT_EQ(&a.category(), &b.category());
    EXPECT_EQ(a.message(), "failed to seek");
}
