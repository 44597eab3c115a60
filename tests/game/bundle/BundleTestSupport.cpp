/*
 * Works out where the manifest folder and the bundle root lie, and loads the manifest once, on the
 * first call, for later callers to share.
 */
#include "BundleTestSupport.h"

#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"

namespace bundletest {

std::string manifestDir() { return std::string(CC_SOURCE_DIR) + "/tools/assetgen/manifest"; }

const assetgen::Manifest& manifest() {
    static const assetgen::Manifest loaded = assetgen::Manifest::load(manifestDir());
    return loaded;
}

std::string bundleRoot() {
    auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
    return files->getResourceRootPath();
}

}  // namespace bundletest
