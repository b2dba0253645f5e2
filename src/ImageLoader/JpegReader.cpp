// JPEG decoding through libjpeg with a stream source and a jumping error manager.
//
// Every function that calls into the library sets the jump target first and holds
// no C++ objects with destructors while the library runs, so a jump out of the
// library skips nothing that needs cleaning up.
#include "ImageLoader/JpegReader.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "Core/Log.h"
#include "IO/Stream.h"
#include "PixelType.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

const size_t kSourceBufferSize = 4096;

// Every scan of a progressive picture is a pass over the whole coefficient buffer,
// so a small file of many scans could demand unbounded work. No encoder writes
// more than a few dozen; the JPEG library's own fuzzing harness stops at 500.
const int kLargestScanCount = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) {
    {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        WriteError(std::string("Error while reading jpg: '") + text + "'");
    }
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Called by the library as it works through the input: ends a picture of too many
// scans through the same jump as a library error.
void OnJpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor ||
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kLargestScanCount) {
        return;
    }
    WriteError("Error while reading jpg: 'Progressive JPEG image has more than " +
               std::to_string(kLargestScanCount) + " scans'");
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    WriteWarning(std::string("Warning while reading jpg: '") + text + "'");
}

struct StreamSource {
    jpeg_source_mgr pub;
    IO::InputStream* stream;
    bool started;
    JOCTET buffer[kSourceBufferSize];
};

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<StreamSource*>(cinfo->src)->started = false;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    size_t count = src->stream->Read(src->buffer, kSourceBufferSize);
    if (count == 0) {
        if (!src->started) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        // A file that ends early is finished with an end-of-image marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->started = true;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

struct JpegReader::State {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    StreamSource source;
    jpeg_progress_mgr progress;
};

JpegReader::JpegReader(IO::InputStream& stream, const std::string& name)
    : stream_(stream), name_(name), state_(new State) {
    State& s = *state_;
    std::memset(&s.cinfo, 0, sizeof(s.cinfo));
    s.cinfo.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = OnJpegError;
    s.error.pub.output_message = OnJpegMessage;
    jpeg_create_decompress(&s.cinfo);
    std::memset(&s.progress, 0, sizeof(s.progress));
    s.progress.progress_monitor = OnJpegProgress;
    s.cinfo.progress = &s.progress;
    s.source.pub.init_source = InitSource;
    s.source.pub.fill_input_buffer = FillInputBuffer;
    s.source.pub.skip_input_data = SkipInputData;
    s.source.pub.resync_to_restart = jpeg_resync_to_restart;
    s.source.pub.term_source = TermSource;
    s.source.pub.next_input_byte = nullptr;
    s.source.pub.bytes_in_buffer = 0;
    s.source.stream = &stream_;
    s.source.started = false;
    s.cinfo.src = &s.source.pub;
    if (ReadHeader()) {
        valid_ = true;
    }
}

JpegReader::~JpegReader() {
    jpeg_destroy_decompress(&state_->cinfo);
}

bool JpegReader::ReadHeader() {
    jpeg_decompress_struct* cinfo = &state_->cinfo;
    if (setjmp(state_->error.jump)) {
        jpeg_abort_decompress(cinfo);
        return false;
    }
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->out_color_space == JCS_GRAYSCALE) {
        components_ = 1;
        pixelType_ = EnginePixelType::Gray;
    } else if (cinfo->out_color_space == JCS_RGB) {
        components_ = 3;
        pixelType_ = EnginePixelType::RGB888;
    } else {
        // CMYK and YCCK pictures have no layout of ours.
        Assert(false);
        return false;
    }
    width_ = int(cinfo->image_width);
    height_ = int(cinfo->image_height);
    return width_ > 0 && height_ > 0;
}

bool JpegReader::ReadImage(uint8_t* buffer, bool addAlpha) {
    if (!valid_) {
        return false;
    }
    return Decompress(buffer, addAlpha ? 1 : 0, components_ + (addAlpha ? 1 : 0));
}

bool JpegReader::ReadAlpha(uint8_t* buffer, uint8_t bufferFormat) {
    Assert(bufferFormat == EnginePixelType::GrayAlpha || bufferFormat == EnginePixelType::RGBA8888);
    if (!valid_ ||
        (bufferFormat != EnginePixelType::GrayAlpha && bufferFormat != EnginePixelType::RGBA8888)) {
        return false;
    }
    return Decompress(buffer, 2, bufferFormat == EnginePixelType::GrayAlpha ? 2 : 4);
}

void JpegReader::StoreRow(int row, uint8_t* buffer, int mode, int bufferComponents) {
    uint8_t* dst = buffer + size_t(height_ - 1 - row) * width_ * bufferComponents;
    const uint8_t* src = scratch_.data();
    if (mode == 1) {
        for (int j = 0; j < width_; ++j) {
            std::memcpy(dst + j * bufferComponents, src + j * components_, components_);
            dst[j * bufferComponents + components_] = 255;
        }
    } else {
        for (int j = 0; j < width_; ++j) {
            dst[j * bufferComponents + bufferComponents - 1] = src[j * components_];
        }
    }
}

bool JpegReader::Decompress(uint8_t* buffer, int mode, int bufferComponents) {
    scratch_.resize(size_t(width_) * components_);
    jpeg_decompress_struct* cinfo = &state_->cinfo;
    if (setjmp(state_->error.jump)) {
        jpeg_abort_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    if (int(cinfo->output_width) != width_ || int(cinfo->output_height) != height_ ||
        cinfo->output_components != components_) {
        jpeg_abort_decompress(cinfo);
        return false;
    }
    for (int i = 0; i < height_; ++i) {
        // A plain copy decodes straight into its row; the others go through scratch.
        JSAMPROW row =
            mode == 0 ? buffer + size_t(height_ - 1 - i) * width_ * components_ : scratch_.data();
        const JDIMENSION read = jpeg_read_scanlines(cinfo, &row, 1);
        Assert(read == 1);
        if (read != 1) {
            jpeg_abort_decompress(cinfo);
            return false;
        }
        if (mode != 0) {
            StoreRow(i, buffer, mode, bufferComponents);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace Render
