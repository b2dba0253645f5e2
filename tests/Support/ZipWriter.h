// Writes zip archives for tests with minizip's own writer.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ZipMember {
    std::string name;
    std::string data;
    bool deflate;
};

// Creates the archive at path with the members in order; a failure fails the test.
void WriteZip(const std::string& path, const std::vector<ZipMember>& members);

}  // namespace testsupport
