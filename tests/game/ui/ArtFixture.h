#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Value.h"
#include "engine/ui/UIFixture.h"
#include "game/FreshGameState.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"

namespace gametest {

// A UI fixture whose test draws its own art: solid sprite frames registered by name and solid image
// files in a folder on the search path. The director's purge at the end of the test forgets the frames.
class ArtFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        _paths = std::make_unique<cctest::SearchPathScope>(_folder.path());
    }
    void TearDown() override {
        _paths.reset();
        UIFixture::TearDown();
    }

    // A sprite frame of one colour under the name.
    void frame(const std::string& name, int width, int height, uint8_t r = 255, uint8_t g = 255,
               uint8_t b = 255, uint8_t a = 255) {
        cocos2d::Texture2D* tex = solidTexture("frame:" + name, width, height, r, g, b, a);
        const std::string w = std::to_string(width), h = std::to_string(height);
        cocos2d::ValueMap entry{{"frame", cocos2d::Value("{{0,0},{" + w + "," + h + "}}")},
                                {"offset", cocos2d::Value("{0,0}")},
                                {"sourceSize", cocos2d::Value("{" + w + "," + h + "}")}};
        cocos2d::ValueMap frames{{name, cocos2d::Value(entry)}};
        cocos2d::ValueMap metadata{{"format", cocos2d::Value(1)},
                                   {"size", cocos2d::Value("{" + w + "," + h + "}")}};
        cocos2d::ValueMap sheet{{"frames", cocos2d::Value(frames)}, {"metadata", cocos2d::Value(metadata)}};
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, tex);
    }
    // An image file of one colour under the name, found through the search path.
    void file(const std::string& name, int width, int height, uint8_t r = 255, uint8_t g = 255,
              uint8_t b = 255) {
        _folder.write(name, cctest::encodePngBytes(cctest::solidImage(width, height, r, g, b)));
    }

    // A stand-in TrueType font under the game's font file name.
    void font(const std::string& name) {
        std::ifstream in(cctest::kDejaVuSans, std::ios::binary);
        _folder.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }

private:
    cocos2d::Texture2D* solidTexture(const std::string& key, int width, int height, uint8_t r, uint8_t g,
                                     uint8_t b, uint8_t a) {
        // Filled by doubling copies: some tests ask for frames of millions of pixels, and a pixel at a
        // time is slow in the checked build.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        if (!rgba.empty()) {
            const uint8_t pixel[4] = {r, g, b, a};
            std::copy_n(pixel, 4, rgba.begin());
            for (size_t done = 4; done < rgba.size(); done *= 2)
                std::copy_n(rgba.begin(), std::min(done, rgba.size() - done), rgba.begin() + done);
        }
        return texture(key, width, height, rgba);
    }

    cctest::TempFolder _folder;
    std::unique_ptr<cctest::SearchPathScope> _paths;
};

}  // namespace gametest
