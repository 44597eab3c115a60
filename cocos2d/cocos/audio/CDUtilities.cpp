#include "audio/CDUtilities.h"

namespace CocosDenshion {

std::string CDUtilities::fullPathFromRelativePath(const std::string& relPath) { return relPath; }

}  // namespace CocosDenshion
