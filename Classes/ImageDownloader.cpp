/*
 * Builds a tagged GET request and queues it with the shared HTTP client.
 */
#include "ImageDownloader.h"

#include "network/HttpClient.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

void ImageDownloader::loadImage(std::string url, std::string tag) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(tag);
    // The callback captures this, so the object must outlive the requests it has sent.
    request->setResponseCallback(
        [this](HttpClient* client, HttpResponse* response) { onRequestImgCompleted(client, response); });
    HttpClient::getInstance()->send(request);
    request->release();
}
