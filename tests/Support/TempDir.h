// A temporary folder under /tmp for tests that work on real files; removed with
// everything in it when the object goes.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's absolute path, without a trailing '/'.
    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes a file (creating its folders) and reads one back; Read gives "" when missing.
    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    void MakeDir(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace testsupport
