/*
 * Creates a uniquely named folder under /tmp with mkdtemp and removes it recursively on
 * destruction; Write, Read and MakeDir take paths relative to it.
 */
#include "Support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/filesystem.hpp>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = "/tmp/engine-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    boost::system::error_code ec;
    // The error_code overload keeps remove_all from throwing inside a destructor.
    boost::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
    const boost::filesystem::path file = boost::filesystem::path(path_) / relative;
    // Missing parent folders are made first, so "a/b/c.txt" works in a fresh folder.
    boost::filesystem::create_directories(file.parent_path());
    std::ofstream out(file.string(), std::ios::binary);
    out << content;
}

std::string TempDir::Read(const std::string& relative) const {
    std::ifstream in(path_ + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempDir::MakeDir(const std::string& relative) const {
    boost::filesystem::create_directories(boost::filesystem::path(path_) / relative);
}

}  // namespace testsupport
