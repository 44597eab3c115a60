/*
 * Wraps a native web view that is created on first need and attached to the GL view. Loading,
 * framing, page scaling and script calls create it; visibility, bounce, history, stop and reload
 * calls act just on an existing one. Local paths and base URLs are turned into escaped forms
 * before they reach the native view. In the other direction, the view calls back as its delegate,
 * and those calls are filtered and passed to the callbacks the application has set.
 */
#include "ui/UIWebViewWrapper.h"

#include <cctype>
#include <new>
#include <string_view>
#include <utility>

#include "base/Director.h"
#include "platform/GLView.h"

NS_CC_BEGIN

namespace {

// The scheme of a URL text: a letter, then letters, digits, "+", "-" or ".", before the first ":".
std::string schemeOf(const std::string& url) {
    // "app+1:go" yields "app+1", while ":go" and "1app:go" yield an empty string. The casts to
    // unsigned char are needed because the character tests are undefined for negative values.
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    }
    return url.substr(0, colon);
}

bool isPathByteAllowedInURL(unsigned char c) {
    return std::isalnum(c) || std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

// "file://" and the path with every byte a URL path cannot hold escaped as "%XX".
std::string fileURLForPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (isPathByteAllowedInURL(c)) {
            url.push_back(static_cast<char>(c));
            continue;
        }
        url.push_back('%');
        url.push_back(kHex[c >> 4]);
        url.push_back(kHex[c & 15]);
    }
    return url;
}

void* glPlatformView() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getEAGLView() : nullptr;
}

}  // namespace

UIWebViewWrapper* UIWebViewWrapper::webViewWrapper() {
    return webViewWrapper(createWebViewNative, getWebViewResourcePath());
}

// Returns nullptr if the allocation fails. Otherwise the wrapper is autoreleased and the caller
// must retain it to keep it.
UIWebViewWrapper* UIWebViewWrapper::webViewWrapper(Factory factory, std::string resourcePath) {
    auto* wrapper = new (std::nothrow) UIWebViewWrapper(std::move(factory), std::move(resourcePath));
    if (wrapper) wrapper->autorelease();
    return wrapper;
}

UIWebViewWrapper::UIWebViewWrapper(Factory factory, std::string resourcePath)
    : _factory(std::move(factory)), _resourcePath(std::move(resourcePath)) {}

UIWebViewWrapper::~UIWebViewWrapper() {
    if (!_uiWebView) return;
    // The delegate is cleared first so the native view cannot call back into a wrapper being
    // destroyed.
    _uiWebView->setDelegate(nullptr);
    _uiWebView->removeFromSuperview();
}

// Creates the view once. A failed creation leaves _uiWebView null, so the next call tries again; a
// later direct call also attaches a view that has no superview.
void UIWebViewWrapper::setupWebView() {
    if (!_uiWebView) {
        _uiWebView = _factory ? _factory() : nullptr;
        if (!_uiWebView) return;
        _uiWebView->setDelegate(this);
    }
    if (!_uiWebView->hasSuperview()) _uiWebView->addToView(glPlatformView());
}

void UIWebViewWrapper::ensureWebView() {
    if (!_uiWebView) setupWebView();
}

void UIWebViewWrapper::setVisible(bool visible) {
    if (_uiWebView) _uiWebView->setHidden(!visible);
}

void UIWebViewWrapper::setBounces(bool bounces) {
    if (_uiWebView) _uiWebView->setBounces(bounces);
}

void UIWebViewWrapper::setFrame(float x, float y, float width, float height) {
    ensureWebView();
    if (!_uiWebView) return;
    const Rect frame(x, y, width, height);
    // An unchanged frame is not set again, which spares the native view a needless layout.
    if (!_uiWebView->getFrame().equals(frame)) _uiWebView->setFrame(frame);
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                                const std::string& baseURL) {
    ensureWebView();
    if (_uiWebView) _uiWebView->loadData(data, mimeType, encoding, getFixedBaseUrl(baseURL));
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL) {
    ensureWebView();
    if (_uiWebView) _uiWebView->loadHTMLString(html, getFixedBaseUrl(baseURL));
}

void UIWebViewWrapper::loadUrl(const std::string& url) {
    ensureWebView();
    if (_uiWebView) _uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& path) {
    ensureWebView();
    if (_uiWebView) _uiWebView->loadRequest(fileURLForPath(path));
}

void UIWebViewWrapper::stopLoading() {
    if (_uiWebView) _uiWebView->stopLoading();
}

void UIWebViewWrapper::reload() {
    if (_uiWebView) _uiWebView->reload();
}

void UIWebViewWrapper::goBack() {
    if (_uiWebView) _uiWebView->goBack();
}

void UIWebViewWrapper::goForward() {
    if (_uiWebView) _uiWebView->goForward();
}

bool UIWebViewWrapper::canGoBack() const {
    return _uiWebView && _uiWebView->canGoBack();
}

bool UIWebViewWrapper::canGoForward() const {
    return _uiWebView && _uiWebView->canGoForward();
}

void UIWebViewWrapper::evaluateJS(const std::string& script) {
    ensureWebView();
    if (_uiWebView) _uiWebView->evaluateJavaScript(script);
}

void UIWebViewWrapper::setScalesPageToFit(bool scales) {
    ensureWebView();
    if (_uiWebView) _uiWebView->setScalesPageToFit(scales);
}

// Keeps a path starting with "/" and puts any other below the resource path. With "/res" as
// resource path, "my pages" becomes "/res/my%20pages/" and an empty string becomes "/res/".
std::string UIWebViewWrapper::getFixedBaseUrl(const std::string& baseUrl) const {
    std::string fixed = !baseUrl.empty() && baseUrl[0] == '/' ? baseUrl : _resourcePath + "/" + baseUrl;
    // Resuming three characters on skips the "%20" just inserted.
    for (size_t blank = fixed.find(' '); blank != std::string::npos; blank = fixed.find(' ', blank + 3))
        fixed.replace(blank, 1, "%20");
    // Relative links resolve against everything up to the last slash, so without a closing one the
    // final folder would be dropped.
    if (fixed.empty() || fixed.back() != '/') fixed += "/";
    return fixed;
}

// Returning false cancels the load. A URL with the script scheme is a message to the application,
// so it is not loaded even when no callback is set. Other URLs are decided by shouldStartLoading,
// and load if that is unset or the URL is empty.
bool UIWebViewWrapper::shouldStartLoadWithRequest(const std::string& url) {
    if (!_jsScheme.empty() && schemeOf(url) == _jsScheme) {
        if (onJsCallback) onJsCallback(url);
        return false;
    }
    if (shouldStartLoading && !url.empty()) return shouldStartLoading(url);
    return true;
}

void UIWebViewWrapper::webViewDidFinishLoad() {
    if (didFinishLoading && _uiWebView) didFinishLoading(_uiWebView->currentRequestURL());
}

void UIWebViewWrapper::webViewDidFailLoad(const std::string& failingURL) {
    if (!didFailLoading) return;
    // An error that does not name the failing URL is still a failed load: the request's URL stands in.
    if (!failingURL.empty()) {
        didFailLoading(failingURL);
        return;
    }
    didFailLoading(_uiWebView ? _uiWebView->currentRequestURL() : std::string());
}

NS_CC_END
