/*
 * Walks an Ogg byte stream page by page using the fixed 27-byte header and its segment table, and
 * rewrites a page's checksum through libogg after its bytes change; patching a body reseals the
 * page itself.
 */
#include "Support/OggPages.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace testsupport {

std::vector<OggPageSpan> OggPages(const std::vector<uint8_t>& ogg) {
    std::vector<OggPageSpan> pages;
    size_t at = 0;
    while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
        // Byte 26 is the segment count and the body length is the sum of the lacing values after
        // it: segments of 255 and 10 give a 265-byte body.
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) {
            break;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += ogg[at + 27 + i];
        }
        const size_t size = 27 + segments + body;
        uint32_t serial;
        // The stream serial sits at header bytes 14 to 17 and is copied in host order.
        std::memcpy(&serial, &ogg[at + 14], 4);
        pages.push_back({at, size, serial});
        at += size;
    }
    return pages;
}

void ResealOggPage(std::vector<uint8_t>& ogg, const OggPageSpan& span) {
    ogg_page page;
    const size_t header = 27 + ogg[span.offset + 26];
    page.header = &ogg[span.offset];
    page.header_len = static_cast<long>(std::min(header, span.size));
    page.body = &ogg[span.offset] + page.header_len;
    page.body_len = static_cast<long>(span.size - page.header_len);
    ogg_page_checksum_set(&page);
}

void PatchOggPageBody(std::vector<uint8_t>& ogg, const OggPageSpan& page, size_t offset,
                      const std::vector<uint8_t>& bytes) {
    const size_t body = page.offset + 27 + ogg[page.offset + 26];
    std::copy(bytes.begin(), bytes.end(), ogg.begin() + static_cast<std::ptrdiff_t>(body + offset));
    ResealOggPage(ogg, page);
}

}  // namespace testsupport
