#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Helpers/TRQBridgeGameToApp.h"
#include "game/ui/CCUISpriteAsync.h"
#include "support/ImageFixtures.h"

namespace gametest {

// A 4 x 4 RGB PNG of one colour.
inline std::string SolidPng(uint8_t r, uint8_t g, uint8_t b) {
    cctest::PngSpec spec;
    spec.width = 4;
    spec.height = 4;
    spec.colorType = 2;  // RGB
    for (int i = 0; i < 16; ++i) spec.rows.insert(spec.rows.end(), {r, g, b});
    return cctest::toString(cctest::encodePng(spec));
}

// A host bridge that accepts image loads under id 1 (its answer is a flag) and keeps the load-image callback the sprites
// hand it, so that a test can report downloads as the host would. One per process: the sprites hand
// their callback over only once.
class ImageBridge : public TRQBridgeGameToApp {
public:
    static ImageBridge& Get() {
        static ImageBridge bridge;
        return bridge;
    }

    // Installs the bridge for one test with its answers back at their defaults.
    void Install() {
        loads.clear();
        thumbnails.clear();
        thumbnailPath.clear();
        TRQBridgeGameToApp::setBridge(this);
    }
    static void Uninstall() { TRQBridgeGameToApp::setBridge(nullptr); }

    // The host's report, through the callback the sprites handed over.
    void Report(const std::string& message) {
        if (delegate) {
            delegate(message);
        } else {
            CCUISpriteAsync::callback(message);
        }
    }
    static std::string Ready(const std::string& pid, const std::string& path) {
        return R"({"pid":")" + pid + R"(","localPath":")" + path + R"("})";
    }

    void setLoadImageCallback(Delegate callback) override { delegate = std::move(callback); }
    bool loadImage(const std::string& url) override {
        loads.push_back(url);
        return true;
    }
    std::string createThumbnailImage(const std::string& path, int width, int height) override {
        thumbnails.push_back(path + " " + std::to_string(width) + "x" + std::to_string(height));
        return thumbnailPath.empty() ? path : thumbnailPath;
    }

    std::vector<std::string> loads;
    std::vector<std::string> thumbnails;
    std::string thumbnailPath;
    Delegate delegate;
};

}  // namespace gametest
