/*
 * Creates a uniquely named folder, writes files below it and removes the whole tree when the
 * object goes.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace cctest {

TempFolder::TempFolder() {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cctest-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, terminated buffer.
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    _path = std::string(buffer.data()) + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::filesystem::remove_all(_path, ignored);
}

std::string TempFolder::write(const std::string& relativePath, const std::string& bytes) const {
    const std::filesystem::path full = _path + relativePath;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

}  // namespace cctest
