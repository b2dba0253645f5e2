/*
 * Writes a zip archive with minizip, opening, filling and closing each member in list order before
 * closing the archive; any status other than ZIP_OK fails the test through a gtest assertion.
 */
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

namespace testsupport {

void WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const ZipMember& m : members) {
        zip_fileinfo info = {};
        ASSERT_EQ(
            zipOpenNewFileInZip(zf, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                m.deflate ? Z_DEFLATED : 0, m.deflate ? Z_BEST_COMPRESSION : 0),
            ZIP_OK);
        // An empty member is opened and closed with no write call, which gives a zero-length
        // entry.
        if (!m.data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zf, m.data.data(), static_cast<unsigned>(m.data.size())),
                      ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

}  // namespace testsupport
