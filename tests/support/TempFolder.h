#pragma once

#include <string>

namespace cctest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the scope. path() ends with "/".
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return _path; }
    // Writes a file below the folder (making its parent folders) and returns its full path.
    std::string write(const std::string& relativePath, const std::string& bytes) const;

private:
    std::string _path;
};

}  // namespace cctest
