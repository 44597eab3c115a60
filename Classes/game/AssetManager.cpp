/*
 * Chooses the atlas files that suit the window and content scale, adds their sprite frames and
 * holds on to their textures. loadAssets builds the file lists and looks up each sheet's texture
 * name, then calls onAssetsLoaded directly, so the whole load is done before it returns.
 * pendingAtlases and textureNames are filled in the same order, which lets one index serve both.
 * When the sheets are through, the view metrics are set up and the responder is told of success,
 * even if some sheets were skipped.
 */
#include "game/AssetManager.h"

#include "Helpers/TRQAsyncResponder.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "StartupNotice.h"
#include "ViewMetrics.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/__Array.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

USING_NS_CC;

namespace {

const char kLoadLog[] = "AssetManger/loadAssets/processGameAtlases";

// Either side may match, so 1024x768 and 768x1024 both count, whatever the orientation.
bool windowIs1024() {
    const Size window = Director::getInstance()->getWinSize();
    return window.width == 1024 || window.height == 1024;
}

// The texture as the cache keys it: by the name as written, else beside its sheet.
Texture2D* loadedTexture(const std::string& name, const std::string& sheet) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (Texture2D* texture = cache->getTextureForKey(name)) return texture;
    // With a sheet at /res/BGAtlas.plist and the name BGAtlas.png, the second lookup uses the key
    // /res/BGAtlas.png.
    const std::string sheetPath = FileUtils::getInstance()->fullPathForFilename(sheet);
    const size_t slash = sheetPath.rfind('/');
    if (slash == std::string::npos) return nullptr;
    return cache->getTextureForKey(sheetPath.substr(0, slash + 1) + name);
}

}  // namespace

AssetManager* AssetManager::sharedAssetManager() {
    static AssetManager* manager = new AssetManager();
    return manager;
}

std::vector<std::string> AssetManager::buildAssetPath(const std::string& name, const std::string& extension,
                                                      int count) {
    const bool scaled = Director::getInstance()->getContentScaleFactor() > 1;
    if (!windowIs1024()) return {name + (scaled ? "-hd." : ".") + extension};
    if (!scaled) return {name + "-ipad." + extension};
    if (count < 2) return {name + "-ipadhd." + extension};
    std::vector<std::string> files;
    for (int i = 1; i <= 4; ++i) files.push_back(name + std::to_string(i) + "-ipadhd." + extension);
    return files;
}

// An empty result covers an unresolved sheet, a missing metadata map and a missing texture name
// alike; callers take it as "no name given".
std::string AssetManager::getAssetForAtlas(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) return "";
    ValueMap dictionary = files->getValueMapFromFile(path);
    auto metadata = dictionary.find("metadata");
    if (metadata == dictionary.end() || metadata->second.getType() != Value::Type::MAP) return "";
    const ValueMap& fields = metadata->second.asValueMap();
    auto name = fields.find("textureFileName");
    return name == fields.end() ? "" : name->second.asString();
}

bool AssetManager::sheetFilesPresent(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(plistFile)) {
        StartupNotice::Report("startup.bundle_file_missing", "file", plistFile);
        return false;
    }
    // The picture lies beside its sheet, under the name the sheet gives, else the sheet's own name.
    const std::string named = getAssetForAtlas(plistFile);
    // For a plain file name find_last_of gives npos, and npos + 1 wraps to 0, so the directory
    // part is empty.
    const std::string picture = named.empty() ? plistFile.substr(0, plistFile.find_last_of('.')) + ".png"
                                              : plistFile.substr(0, plistFile.find_last_of('/') + 1) + named;
    if (files->isFileExist(picture)) return true;
    StartupNotice::Report("startup.bundle_file_missing", "file", picture);
    return false;
}

void AssetManager::loadAssets(boost::shared_ptr<TRQAsyncResponder> newResponder) {
    TRQBridgeGameToApp::getBridge()->beginPerformanceLog(kLoadLog);
    responder = std::move(newResponder);
    if (textures == nullptr) {
        // create() returns an autoreleased array, so it is retained to outlive the current frame.
        textures = __Array::create();
        textures->retain();
    }
    uiAtlases = buildAssetPath("UIAtlas", "plist", 4);
    backgroundAtlases = buildAssetPath("BGAtlas", "plist", 1);
    pendingAtlases = backgroundAtlases;
    pendingAtlases.insert(pendingAtlases.end(), uiAtlases.begin(), uiAtlases.end());
    textureNames.clear();
    // A sheet without a texture name still takes a slot, as skipping it would shift the later
    // names onto the wrong files.
    for (const std::string& file : pendingAtlases) textureNames.push_back(getAssetForAtlas(file));
    onAssetsLoaded(0);
    TRQBridgeGameToApp::getBridge()->completePerformanceLog(kLoadLog, "");
}

void AssetManager::onAssetsLoaded(float) {
    loadedAtlases.clear();
    // The loop runs over a copy because pendingAtlases loses its front element on each pass.
    const std::vector<std::string> files = pendingAtlases;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        pendingAtlases.erase(pendingAtlases.begin());
        // A missing atlas or picture adds no frames; the player is told, and the load goes on.
        if (!sheetFilesPresent(file)) continue;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file);
        loadedAtlases.push_back(file);
        if (textureNames[i].empty()) continue;
        Texture2D* texture = loadedTexture(textureNames[i], file);
        // The array retains what it is given; a texture whose GL name is 0 has no GPU object and
        // is left out.
        if (texture != nullptr && texture->getName() != 0) textures->addObject(texture);
    }
    ViewMetrics::initMetrics();
    callResponder(0);
}

void AssetManager::callResponder(float) {
    if (!responder) return;
    // The responder leaves the member before it is called, so a callback that starts another load
    // can store a new one without it being cleared afterwards.
    boost::shared_ptr<TRQAsyncResponder> called = std::move(responder);
    responder.reset();
    called->success(nullptr);
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

float AssetManager::assetScale() {
    return windowIs1024() && Director::getInstance()->getContentScaleFactor() > 1 ? 2.0f : 1.0f;
}

void AssetManager::Reset() {
    if (textures != nullptr) textures->release();
    textures = nullptr;
    responder.reset();
    loadedAtlases.clear();
}
