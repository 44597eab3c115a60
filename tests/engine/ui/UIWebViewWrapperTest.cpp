/*
 * Checks UIWebViewWrapper with a scripted web view in place of a real one. The wrapper makes its
 * view through the given factory at the first load, fixes up URLs before passing them on, and
 * turns the view's reports into the callbacks a game sets. The scripted view writes what it is
 * asked into a WebViewScript owned by the fixture, so the record can be read after the view is
 * gone. The wrapper is reference counted, and the tests that end its life have to drop both their
 * own hold and the autorelease pool's. The last test uses the platform's UnavailableWebView
 * instead.
 */
#include "ui/UIWebViewWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/linux/UnavailableWebView.h"

using namespace cocos2d;

namespace {

// What the scripted web view was asked to do, kept beyond the view's life.
struct WebViewScript {
    int made = 0;
    // A count and not a flag, so that attaching the same view twice would show up as 2.
    int attached = 0;
    bool detached = false;
    UIWebViewWrapper* delegate = nullptr;
    std::vector<std::string> loads;
    std::string currentURL;
    int goBacks = 0;
};

class ScriptedWebView : public WebViewNative {
public:
    explicit ScriptedWebView(WebViewScript* script) : _script(script) { ++_script->made; }

    void setDelegate(UIWebViewWrapper* delegate) override { _script->delegate = delegate; }
    // Once removed, the view counts as having no superview for good, even if it is added again.
    bool hasSuperview() const override { return _script->attached > 0 && !_script->detached; }
    void addToView(void*) override { ++_script->attached; }
    void removeFromSuperview() override { _script->detached = true; }
    void setHidden(bool) override {}
    void setBounces(bool) override {}
    Rect getFrame() const override { return _frame; }
    void setFrame(const Rect& frame) override { _frame = frame; }
    void setScalesPageToFit(bool) override {}
    // The parts are joined with single blanks, so one string comparison checks all four arguments
    // and their order.
    void loadData(const std::string& data, const std::string& mime, const std::string& encoding,
                  const std::string& baseURL) override {
        _script->loads.push_back("data " + data + " " + mime + " " + encoding + " " + baseURL);
    }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override {
        _script->loads.push_back("html " + html + " " + baseURL);
    }
    // The one load that changes the current URL; loading data or HTML leaves the former one in
    // place.
    void loadRequest(const std::string& url) override {
        _script->loads.push_back("request " + url);
        _script->currentURL = url;
    }
    void stopLoading() override {}
    void reload() override {}
    void goBack() override { ++_script->goBacks; }
    void goForward() override {}
    // Answers true at once, so a false from the wrapper before any load must be the wrapper's own
    // answer for having no view.
    bool canGoBack() const override { return true; }
    bool canGoForward() const override { return true; }
    std::string currentRequestURL() const override { return _script->currentURL; }
    void evaluateJavaScript(const std::string& script) override { _script->loads.push_back("js " + script); }

private:
    WebViewScript* _script;
    Rect _frame;
};

class UIWebViewWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        wrapper = UIWebViewWrapper::webViewWrapper(
            [this] { return std::make_unique<ScriptedWebView>(&script); }, "/app/Resources");
        // The wrapper comes back autoreleased. This second hold keeps it alive if the pool is
        // cleared during a test, and TearDown gives it back.
        wrapper->retain();
    }
    void TearDown() override {
        if (wrapper) wrapper->release();
        // Drops the pool's hold while script still exists: a view that is taken down here writes
        // into it.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    WebViewScript script;
    // A test that releases the wrapper itself must set this to null, or TearDown would release it
    // a second time.
    UIWebViewWrapper* wrapper = nullptr;
};

struct BaseUrlCase {
    const char* name;
    const char* given;
    const char* fixed;
};

class WebViewBaseUrlTest : public UIWebViewWrapperTest, public ::testing::WithParamInterface<BaseUrlCase> {};

TEST_P(WebViewBaseUrlTest, LoadedTextGetsTheFixedBaseUrl) {
    wrapper->loadHTMLString("<p>", GetParam().given);
    ASSERT_EQ(script.loads.size(), 1u);
    EXPECT_EQ(script.loads[0], std::string("html <p> ") + GetParam().fixed);
}

// A blank becomes %20, a relative path is put under the resource directory, and a slash is added
// unless there is one: "a b" turns into "/app/Resources/a%20b/", while "/docs/" stays as it is. An
// empty base gives the resource directory itself. In " a  b " each of the four blanks is replaced.
INSTANTIATE_TEST_SUITE_P(Cases, WebViewBaseUrlTest,
                         ::testing::Values(BaseUrlCase{"RelativeWithBlank", "a b", "/app/Resources/a%20b/"},
                                           BaseUrlCase{"AbsoluteWithBlank", "/x y", "/x%20y/"},
                                           BaseUrlCase{"Empty", "", "/app/Resources/"},
                                           BaseUrlCase{"EndsWithSlash", "/docs/", "/docs/"},
                                           BaseUrlCase{"BlanksEverywhere", " a  b ", "/app/Resources/%20a%20%20b%20/"}),
                         [](const ::testing::TestParamInfo<BaseUrlCase>& info) { return std::string(info.param.name); });

TEST_F(UIWebViewWrapperTest, LoadingDataFirstMakesAndAttachesTheViewOnce) {
    EXPECT_EQ(wrapper->getUiWebView(), nullptr);
    wrapper->loadData("bytes", "text/plain", "utf-8", "/base");
    EXPECT_EQ(script.made, 1);
    EXPECT_EQ(script.attached, 1);
    EXPECT_EQ(script.delegate, wrapper);
    // The base URL of plain data goes through the same fixing as that of HTML: "/base" arrives as
    // "/base/".
    EXPECT_EQ(script.loads, std::vector<std::string>{"data bytes text/plain utf-8 /base/"});
    wrapper->loadUrl("http://example.com/");
    wrapper->loadFile("/tmp/a b.html");
    EXPECT_EQ(script.made, 1);
    EXPECT_EQ(script.attached, 1);
    // A file path gets the file scheme in front and its blank encoded, then travels as an ordinary
    // request.
    EXPECT_EQ(script.loads.back(), "request file:///tmp/a%20b.html");
}

TEST_F(UIWebViewWrapperTest, JavaScriptSchemeGoesToItsCallbackAndLoadsNothing) {
    std::vector<std::string> jsCalls;
    std::vector<std::string> asked;
    wrapper->setJavascriptInterfaceScheme("game");
    wrapper->onJsCallback = [&](const std::string& url) { jsCalls.push_back(url); };
    wrapper->shouldStartLoading = [&](const std::string& url) {
        asked.push_back(url);
        return url != "http://blocked/";
    };
    // False tells the web view not to go on with the request; the callback has received the whole
    // URL, scheme and query included.
    EXPECT_FALSE(wrapper->shouldStartLoadWithRequest("game://buy?item=3"));
    EXPECT_EQ(jsCalls, std::vector<std::string>{"game://buy?item=3"});
    EXPECT_TRUE(asked.empty());

    EXPECT_TRUE(wrapper->shouldStartLoadWithRequest("http://ok/"));
    EXPECT_FALSE(wrapper->shouldStartLoadWithRequest("http://blocked/"));
    // This scheme merely starts with "game", so it must be treated as an ordinary request and
    // reach the filter.
    EXPECT_TRUE(wrapper->shouldStartLoadWithRequest("gamex://other"));
    EXPECT_EQ(asked, (std::vector<std::string>{"http://ok/", "http://blocked/", "gamex://other"}));
    EXPECT_EQ(jsCalls.size(), 1u);
}

TEST_F(UIWebViewWrapperTest, JavaScriptSchemeWithoutCallbackIsOnlyRefused) {
    bool asked = false;
    wrapper->setJavascriptInterfaceScheme("game");
    // The assignment also makes the filter answer true, so the refusal below can come only from
    // the scheme check.
    wrapper->shouldStartLoading = [&](const std::string&) { return asked = true; };
    EXPECT_FALSE(wrapper->shouldStartLoadWithRequest("game://x"));
    EXPECT_FALSE(asked);
    // Without any filter, every other request goes ahead.
    wrapper->shouldStartLoading = nullptr;
    EXPECT_TRUE(wrapper->shouldStartLoadWithRequest("http://x/"));
}

TEST_F(UIWebViewWrapperTest, GoingBackBeforeAnyLoadDoesNothing) {
    wrapper->goBack();
    wrapper->goForward();
    wrapper->reload();
    wrapper->stopLoading();
    EXPECT_FALSE(wrapper->canGoBack());
    EXPECT_FALSE(wrapper->canGoForward());
    EXPECT_EQ(script.made, 0);
    EXPECT_EQ(script.goBacks, 0);
}

TEST_F(UIWebViewWrapperTest, LoadReportsCarryTheUrl) {
    std::vector<std::string> reports;
    wrapper->didFinishLoading = [&](const std::string& url) { reports.push_back("finished " + url); };
    wrapper->didFailLoading = [&](const std::string& url) { reports.push_back("failed " + url); };
    wrapper->loadUrl("http://a/");
    // The finish report has no argument, so the wrapper has to find the URL of the last request by
    // itself. The failure after it names a picture on the page, and that name is passed on
    // unchanged.
    wrapper->webViewDidFinishLoad();
    wrapper->webViewDidFailLoad("http://a/img.png");
    // An error that does not name its URL is reported with the request's.
    wrapper->loadUrl("http://b/");
    wrapper->webViewDidFailLoad("");
    EXPECT_EQ(reports, (std::vector<std::string>{"finished http://a/", "failed http://a/img.png", "failed http://b/"}));
}

TEST_F(UIWebViewWrapperTest, ReleasingTheWrapperDetachesTheViewAndStopsItsReports) {
    wrapper->loadUrl("http://a/");
    wrapper->release();
    wrapper = nullptr;
    // The release dropped the fixture's hold; clearing the pool drops the last one and so destroys
    // the wrapper, which is when the view must be detached and lose its delegate.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(script.detached);
    EXPECT_EQ(script.delegate, nullptr);
}

// The shipped side of this platform: no web view, every load fails with its URL.
TEST(UnavailableWebViewTest, EveryLoadFailsWithItsUrl) {
    // Not retained here: the pool's hold keeps the wrapper alive until the clearing at the end,
    // when the locals its callbacks refer to still exist.
    UIWebViewWrapper* wrapper = UIWebViewWrapper::webViewWrapper(
        [] { return std::make_unique<UnavailableWebView>(); }, "/res");
    std::vector<std::string> failed;
    bool finished = false;
    wrapper->didFailLoading = [&](const std::string& url) { failed.push_back(url); };
    wrapper->didFinishLoading = [&](const std::string&) { finished = true; };
    wrapper->loadUrl("https://example.com/page");
    wrapper->loadHTMLString("<p>", "help");
    wrapper->loadFile("/data/page.html");
    // The failures are there as soon as the load calls return. HTML has no address of its own and
    // fails with its fixed base URL, "/res/help/".
    EXPECT_EQ(failed, (std::vector<std::string>{"https://example.com/page", "/res/help/", "file:///data/page.html"}));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(wrapper->canGoBack());
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
