// The pages of an Ogg file, for tests that damage one page on purpose: where each
// page lies, and resealing a changed page so that its checksum is good again and the
// change reaches the decoders behind the container.
// Depends on libogg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct OggPageSpan {
    size_t offset;
    size_t size;
    uint32_t serial;
};

// The whole pages from the start of the file; stops at anything that is not one.
std::vector<OggPageSpan> OggPages(const std::vector<uint8_t>& ogg);
// Recomputes the checksum of the page after its bytes were changed.
void ResealOggPage(std::vector<uint8_t>& ogg, const OggPageSpan& page);
// Writes bytes into the page's body from offset on (on a stream's first page the
// body is its first header packet) and reseals the page.
void PatchOggPageBody(std::vector<uint8_t>& ogg, const OggPageSpan& page, size_t offset,
                      const std::vector<uint8_t>& bytes);

}  // namespace testsupport
