#include "support/SheetImageCache.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace cctest {

namespace {

// A decoded picture and the file it came from as it was then: a sheet a test writes may later be written
// again at the same path with other pixels.
struct DecodedSheetPicture {
    cocos2d::Image* picture = nullptr;
    std::filesystem::file_time_type written;
    std::uintmax_t bytes = 0;
};

// Kept for the whole process: the bundle's pictures never change under a test. They are let go when the
// process ends, so that the leak check at exit does not take them for leaks.
struct DecodedSheetPictures {
    std::map<std::string, DecodedSheetPicture> byPath;
    ~DecodedSheetPictures() {
        for (auto& [path, kept] : byPath) {
            if (kept.picture != nullptr) kept.picture->release();
        }
    }
};

std::map<std::string, DecodedSheetPicture>& decodedSheetPictures() {
    static DecodedSheetPictures pictures;
    return pictures.byPath;
}

const cocos2d::ValueMap* sheetMetadata(const cocos2d::ValueMap& sheet) {
    const auto found = sheet.find("metadata");
    if (found == sheet.end() || found->second.getType() != cocos2d::Value::Type::MAP) return nullptr;
    return &found->second.asValueMap();
}

std::string sheetMetadataString(const cocos2d::ValueMap* metadata, const std::string& key) {
    if (metadata == nullptr) return {};
    const auto found = metadata->find(key);
    return found == metadata->end() ? std::string() : found->second.asString();
}

// The full path of the sheet's picture, worked out as the sprite-frame cache does; empty when the sheet
// asks for a pixel format of its own, whose upload is left to the engine.
std::string sheetPicturePath(const std::string& plist) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) return {};
    const cocos2d::ValueMap sheet = files->getValueMapFromFile(fullPath);
    const cocos2d::ValueMap* metadata = sheetMetadata(sheet);
    if (!sheetMetadataString(metadata, "pixelFormat").empty()) return {};
    std::string picture = sheetMetadataString(metadata, "textureFileName");
    if (!picture.empty()) return files->fullPathForFilename(files->fullPathFromRelativeFile(picture, plist));
    const size_t dot = plist.find_last_of('.');
    if (dot == std::string::npos) return {};
    return files->fullPathForFilename(plist.substr(0, dot) + ".png");
}

cocos2d::Image* decodedSheetPicture(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
    if (error) return nullptr;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    DecodedSheetPicture& kept = decodedSheetPictures()[path];
    if (kept.picture != nullptr && kept.written == written && kept.bytes == bytes) return kept.picture;
    auto* picture = new cocos2d::Image();
    if (!picture->initWithImageFile(path)) {
        // A picture that does not decode is the engine's to report, as it is without this cache.
        picture->release();
        return nullptr;
    }
    if (kept.picture != nullptr) kept.picture->release();
    kept = {picture, written, bytes};
    return picture;
}

}  // namespace

void SheetImageCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string path = sheetPicturePath(plist);
    cocos2d::TextureCache* textures = cocos2d::Director::getInstance()->getTextureCache();
    if (!path.empty() && textures->getTextureForKey(path) == nullptr) {
        if (cocos2d::Image* picture = decodedSheetPicture(path)) textures->addImage(picture, path);
    }
    cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

}  // namespace cctest
