#pragma once

#include <string>

#include "ui/WebViewNative.h"

NS_CC_BEGIN

// This platform has no web view: every load fails at once, reported with the URL it was given (the
// base URL for loaded text). Frame, visibility and history are kept only as values.
class UnavailableWebView : public WebViewNative {
public:
    void setDelegate(UIWebViewWrapper* delegate) override { _delegate = delegate; }
    bool hasSuperview() const override { return _attached; }
    void addToView(void* /*parentView*/) override { _attached = true; }
    void removeFromSuperview() override { _attached = false; }

    void setHidden(bool /*hidden*/) override {}
    void setBounces(bool /*bounces*/) override {}
    Rect getFrame() const override { return _frame; }
    void setFrame(const Rect& frame) override { _frame = frame; }
    void setScalesPageToFit(bool /*scales*/) override {}

    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void loadRequest(const std::string& url) override;
    void stopLoading() override {}
    void reload() override {}
    void goBack() override {}
    void goForward() override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    std::string currentRequestURL() const override { return _requestURL; }
    void evaluateJavaScript(const std::string& /*script*/) override {}

private:
    void fail(const std::string& url);

    UIWebViewWrapper* _delegate = nullptr;
    bool _attached = false;
    Rect _frame;
    std::string _requestURL;
};

NS_CC_END
