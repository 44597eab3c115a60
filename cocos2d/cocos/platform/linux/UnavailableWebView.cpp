/*
 * Each load fails at once: the content is dropped and the URL goes to one shared step, which
 * records it and tells the delegate before the load call returns.
 */
#include "platform/linux/UnavailableWebView.h"

#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "ui/UIWebViewWrapper.h"

NS_CC_BEGIN

std::unique_ptr<WebViewNative> createWebViewNative() {
    return std::make_unique<UnavailableWebView>();
}

std::string getWebViewResourcePath() {
    // The cast is unchecked, so the shared instance must be a FileUtilsLinux.
    auto* files = static_cast<FileUtilsLinux*>(FileUtils::getInstance());
    std::string path = files ? files->getResourceRootPath() : std::string();
    // One trailing slash goes: "/a/b/" gives "/a/b", and "/" alone gives an empty path.
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

void UnavailableWebView::loadData(const std::string& /*data*/, const std::string& /*mimeType*/,
                                  const std::string& /*encoding*/, const std::string& baseURL) {
    fail(baseURL);
}

void UnavailableWebView::loadHTMLString(const std::string& /*html*/, const std::string& baseURL) {
    fail(baseURL);
}

void UnavailableWebView::loadRequest(const std::string& url) {
    fail(url);
}

void UnavailableWebView::fail(const std::string& url) {
    // Stored first, so the URL is already in place while the delegate runs.
    _requestURL = url;
    if (_delegate) _delegate->webViewDidFailLoad(url);
}

NS_CC_END
