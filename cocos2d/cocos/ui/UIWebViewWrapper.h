#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Ref.h"
#include "ui/WebViewNative.h"

NS_CC_BEGIN

// The engine's side of the platform web view: makes the view on first use over the GL view, loads
// URLs, files, HTML and data into it, filters its requests (a chosen JavaScript-interface scheme
// goes to a callback instead of loading) and reports each load's end with the URL as text.
class UIWebViewWrapper : public Ref {
public:
    using Factory = std::function<std::unique_ptr<WebViewNative>()>;

    // An autoreleased wrapper over the platform's web view, or over the views the factory makes.
    static UIWebViewWrapper* webViewWrapper();
    static UIWebViewWrapper* webViewWrapper(Factory factory, std::string resourcePath);

    ~UIWebViewWrapper() override;

    WebViewNative* getUiWebView() const { return _uiWebView.get(); }
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    const std::string& getJsScheme() const { return _jsScheme; }

    void setupWebView();
    void setVisible(bool visible);
    void setBounces(bool bounces);
    void setFrame(float x, float y, float width, float height);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadUrl(const std::string& url);
    void loadFile(const std::string& path);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    void evaluateJS(const std::string& script);
    void setScalesPageToFit(bool scales);

    // A base URL for loaded text: relative ones go under the resource folder; blanks become "%20";
    // it ends with "/".
    std::string getFixedBaseUrl(const std::string& baseUrl) const;

    // Reports from the platform view.
    bool shouldStartLoadWithRequest(const std::string& url);
    void webViewDidFinishLoad();
    // failingURL: the URL the error names, empty when it names none.
    void webViewDidFailLoad(const std::string& failingURL);

    std::function<bool(const std::string& url)> shouldStartLoading;
    std::function<void(const std::string& url)> didFinishLoading;
    std::function<void(const std::string& url)> didFailLoading;
    std::function<void(const std::string& url)> onJsCallback;

protected:
    UIWebViewWrapper(Factory factory, std::string resourcePath);

    void ensureWebView();

    Factory _factory;
    std::string _resourcePath;
    std::unique_ptr<WebViewNative> _uiWebView;
    std::string _jsScheme;
};

NS_CC_END
