#pragma once

#include <string>

namespace CocosDenshion {

class CDUtilities {
public:
    // An absolute path unchanged; otherwise the resource found through the search paths, or the input
    // when there is none.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

}  // namespace CocosDenshion
