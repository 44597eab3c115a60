#pragma once

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {
class __Array;
}
class TRQAsyncResponder;

// Loads the game's texture atlases once at start-up and keeps their textures alive for the life of
// the process, so that no screen pays for loading them later.
class AssetManager : public cocos2d::Ref {
public:
    static AssetManager* sharedAssetManager();

    void loadAssets(boost::shared_ptr<TRQAsyncResponder> responder);
    static std::vector<std::string> buildAssetPath(const std::string& name, const std::string& extension,
                                                   int count);
    static std::string getAssetForAtlas(const std::string& plistFile);
    // Whether the bundle holds the sheet and the picture it names; a missing one is reported on the
    // start-up strip.
    static bool sheetFilesPresent(const std::string& plistFile);
    void onAssetsLoaded(float dt);
    void callResponder(float dt);
    static float assetScale();

    // Tests: lets go of the kept textures.
    void Reset();
    // The atlas files of the last load, in load order.
    const std::vector<std::string>& getLoadedAtlases() const { return loadedAtlases; }

private:
    AssetManager() = default;

    boost::shared_ptr<TRQAsyncResponder> responder;
    cocos2d::__Array* textures = nullptr;
    std::vector<std::string> uiAtlases;
    std::vector<std::string> backgroundAtlases;
    std::vector<std::string> pendingAtlases;
    std::vector<std::string> textureNames;
    std::vector<std::string> loadedAtlases;
};
