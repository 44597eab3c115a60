#pragma once

#include <string>

namespace cocos2d {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace cocos2d

// Fetches one image by HTTP GET for the class that mixes it in; the reply, whatever it is, goes to
// that class's onRequestImgCompleted on the main thread.
class ImageDownloader {
public:
    virtual ~ImageDownloader() = default;

    void loadImage(std::string url, std::string tag);
    virtual void onRequestImgCompleted(cocos2d::network::HttpClient* client,
                                       cocos2d::network::HttpResponse* response) = 0;
};
