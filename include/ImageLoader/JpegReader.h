// One JPEG decompressor over one engine stream.
//
// The header is read at construction. Library errors never end the process: the
// error manager logs the library's message and jumps back (setjmp) into the call
// that ran the library, which then fails. Rows are stored bottom row first.
// Depends on the streams (IO), the log, the checks and libjpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace IO {
class InputStream;
}

namespace Render {

class JpegReader {
public:
    // Reads the header from the stream, which must outlive the reader; the name is
    // used in messages only.
    JpegReader(IO::InputStream& stream, const std::string& name);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // False when the header could not be read or names a colour space other than
    // gray or RGB; nothing else may be asked of the reader then.
    bool IsValid() const { return valid_; }

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetComponents() const { return components_; }
    // Gray or RGB888 (EnginePixelType).
    uint8_t GetPixelType() const { return pixelType_; }

    // Decodes the picture into a buffer of width * height * (components + 1 when
    // alpha is added) bytes, the picture's bottom row first. With alpha added RGB
    // becomes RGBA and gray becomes gray-alpha, alpha 255. False on a decoding error.
    bool ReadImage(uint8_t* buffer, bool addAlpha);

    // Decodes this picture as the alpha of an image of the same size: the first
    // component of each pixel goes into the alpha byte of the matching pixel of the
    // buffer, whose layout is GrayAlpha or RGBA8888. False on a decoding error or a
    // layout without alpha.
    bool ReadAlpha(uint8_t* buffer, uint8_t bufferFormat);

private:
    struct State;
    bool ReadHeader();
    // Runs the decompression. Mode 0 decodes every scanline straight into its row;
    // modes 1 (alpha added) and 2 (alpha only) decode into the scratch row, which
    // StoreRow then spreads into the buffer.
    bool Decompress(uint8_t* buffer, int mode, int bufferComponents);
    void StoreRow(int row, uint8_t* buffer, int mode, int bufferComponents);

    IO::InputStream& stream_;
    std::string name_;
    std::unique_ptr<State> state_;
    std::vector<uint8_t> scratch_;
    bool valid_ = false;
    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    uint8_t pixelType_ = 0;
};

}  // namespace Render
