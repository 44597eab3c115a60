#pragma once

#include <memory>
#include <string>

#include "math/Rect.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class UIWebViewWrapper;

// The platform's web view as the wrapper sees it. The platform object keeps a plain back pointer to
// its wrapper (the delegate) and reports to it by direct calls: shouldStartLoadWithRequest before
// each request, webViewDidFinishLoad and webViewDidFailLoad after it. URLs cross as UTF-8 text.
class WebViewNative {
public:
    virtual ~WebViewNative() = default;

    // Null stops the reports.
    virtual void setDelegate(UIWebViewWrapper* delegate) = 0;
    virtual bool hasSuperview() const = 0;
    // parentView: the platform view of the engine's GL view (null where it has none).
    virtual void addToView(void* parentView) = 0;
    virtual void removeFromSuperview() = 0;

    virtual void setHidden(bool hidden) = 0;
    virtual void setBounces(bool bounces) = 0;
    virtual Rect getFrame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    virtual void setScalesPageToFit(bool scales) = 0;

    virtual void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                          const std::string& baseURL) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void loadRequest(const std::string& url) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // The URL of the request the view is showing or loading.
    virtual std::string currentRequestURL() const = 0;
    virtual void evaluateJavaScript(const std::string& script) = 0;
};

// The platform's own web view; on a platform without one, a stand-in that fails every load.
std::unique_ptr<WebViewNative> createWebViewNative();
// The folder of the application's bundled resources, without a trailing "/".
std::string getWebViewResourcePath();

NS_CC_END
