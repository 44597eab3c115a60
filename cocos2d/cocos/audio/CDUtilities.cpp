/*
 * Resolves a relative file name through the search paths, falling back to the name itself so that
 * callers get a path to try.
 */
#include "audio/CDUtilities.h"

#include "platform/FileUtils.h"

namespace CocosDenshion {

std::string CDUtilities::fullPathFromRelativePath(const std::string& relPath) {
    if (!relPath.empty() && relPath[0] == '/') return relPath;
    if (relPath.empty()) return relPath;
    const std::string found = cocos2d::FileUtils::getInstance()->fullPathForFilename(relPath);
    return found.empty() ? relPath : found;
}

}  // namespace CocosDenshion
