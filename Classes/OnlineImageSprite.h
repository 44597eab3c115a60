#pragma once

#include <string>

#include "2d/Sprite.h"
#include "ImageDownloader.h"

// A sprite showing an image downloaded by URL, with a turning spinner until it has arrived. Images are
// shared through the image cache under a name derived from the URL; a failed download leaves the
// spinner frame standing still.
class OnlineImageSprite : public cocos2d::Sprite, public ImageDownloader {
public:
    static constexpr const char* kSpinnerFrame = "loading_spinner.png";
    static constexpr const char* kKeepSuffix = "_savetrue";

    static OnlineImageSprite* create();
    bool init() override;

    // keep: the image is also written to the cache folder for later runs.
    void loadImage(std::string url, bool keep);
    void onRequestImgCompleted(cocos2d::network::HttpClient* client,
                               cocos2d::network::HttpResponse* response) override;

private:
    void stopSpinning();
    void showFrame(cocos2d::SpriteFrame* frame);
    bool showDownloaded(cocos2d::network::HttpResponse* response);
};
