/*
 * Drives the web requests and the lazy request queue against an HTTP server on the loopback
 * interface. The tests send requests, pump until the answers have reached a recording handler or
 * callback, and then check what was recorded. Pending counts, the pause flag and the links are
 * static state shared by all tests, so setup resets the queue, and teardown waits until both sides
 * are idle before it resets the queue again and stops the server.
 */
#include "WebRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LazyRequest.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpResponse.h"

namespace {

// Notes every answer and what the lazy queue was doing when it came.
class Handler : public WebRequest::IResponseHandler {
public:
    void HandleWebResponse(const void* userData, const char* url, unsigned status, std::vector<char>* body,
                           cocos2d::network::HttpResponse*) override {
        statuses.push_back(status);
        urls.push_back(url);
        // Built from the byte range rather than from a C string, so a zero byte inside the body is
        // kept.
        bodies.emplace_back(body->begin(), body->end());
        // Stays true only while every answer so far came with null user data. One other pointer
        // turns it false for good.
        nullUserData = nullUserData && userData == nullptr;
        // Both readings are taken inside the callback, because the tests are about what is pending
        // at that very moment, not afterwards.
        lazyInFlight.push_back(LazyRequest::GetPendingRequests());
        pendingWhenHandled.push_back(WebRequest::anyPendingRequests());
    }
    std::vector<unsigned> statuses;
    std::vector<std::string> urls;
    std::vector<std::string> bodies;
    std::vector<int> lazyInFlight;
    std::vector<bool> pendingWhenHandled;
    bool nullUserData = true;
};

class NoLazyCallback : public ILazyRequestCallBack {
public:
    void LazyReqCallback(cocos2d::network::HttpClient*, cocos2d::network::HttpResponse*, void*) override {
        ++answers;
    }
    int answers = 0;
};

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        LazyRequest::Reset();
        // The number in the path becomes the status, so /status/404 answers 404 with the body
        // "status 404".
        http.server.Get("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content("status " + std::string(request.matches[1]), "text/plain");
        });
        http.server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "application/octet-stream");
        });
        http.start();
    }
    void TearDown() override {
        // The server must still be running here, as unfinished requests need it to end. Waiting
        // also keeps late answers out of the next test's counts.
        ASSERT_TRUE(cctest::pumpUntil(
            [] { return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0; }));
        LazyRequest::Reset();
        // Drops callbacks a test has installed, such as the fireTracking lambda that refers to a
        // local variable.
        LazyRequest::GetLinks() = LazyRequest::Links();
        http.stop();
    }

    cctest::LoopbackServer http;
};

TEST_F(WebRequestTest, HandlesCountUpAcrossGetAndPost) {
    Handler handler;
    // The zero in the middle shows that the length argument of 3 decides how much is sent, not the
    // first zero byte.
    const unsigned char body[] = {'a', 0, 'b'};
    const int first = WebRequest::Get(http.url("/status/200").c_str(), &handler, &handler);
    const int second = WebRequest::Post(http.url("/echo").c_str(), body, 3, &handler, &handler, nullptr);
    const int third = WebRequest::Get(http.url("/status/200").c_str(), &handler, nullptr);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    EXPECT_TRUE(WebRequest::anyPendingRequests());
    ASSERT_TRUE(cctest::pumpUntil([&] { return handler.statuses.size() == 3; }));
    // Index 1 is the second answer to arrive, so this also expects the answers in the order the
    // requests were sent.
    EXPECT_EQ(handler.bodies[1], std::string("a\0b", 3));
    EXPECT_TRUE(handler.nullUserData);
    EXPECT_FALSE(WebRequest::anyPendingRequests());
}

TEST_F(WebRequestTest, ErrorStatusesAreAnswersThatEndTheRequest) {
    Handler handler;
    WebRequest::Get(http.url("/status/500").c_str(), &handler, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return !handler.statuses.empty(); }));
    EXPECT_EQ(handler.statuses[0], 500u);
    EXPECT_EQ(handler.urls[0], http.url("/status/500"));
    // The request was already off the pending list when its handler ran.
    EXPECT_FALSE(handler.pendingWhenHandled[0]);
}

TEST_F(WebRequestTest, TheLazyQueueStartsWhenTheLastAnswerArrivesBeforeItsHandlerRuns) {
    int reports = 0;
    LazyRequest::GetLinks().fireTracking = [&reports] { ++reports; };
    Handler handler;
    NoLazyCallback lazy;
    WebRequest::Get(http.url("/status/200").c_str(), &handler, nullptr);
    // The queue is no longer paused, yet the pending web request still holds it back, so the lazy
    // request below stays queued with nothing in flight and no tracking report.
    LazyRequest::setPause(false);
    LazyRequest::Get(http.url("/status/404"), "", &lazy, nullptr, 2);
    EXPECT_EQ(LazyRequest::GetPendingRequests(), 0);
    EXPECT_EQ(reports, 0);
    ASSERT_TRUE(cctest::pumpUntil([&] { return lazy.answers == 1; }));
    ASSERT_EQ(handler.lazyInFlight.size(), 1u);
    // One lazy request was already in flight when the web handler ran, so the queue is started
    // before the handler is called.
    EXPECT_EQ(handler.lazyInFlight[0], 1);
    EXPECT_GE(reports, 1);
}

TEST_F(WebRequestTest, TheLazyQueueSendsTwoAtATime) {
    NoLazyCallback lazy;
    // Setup leaves the queue paused, so all five pile up first. Releasing it sends two and leaves
    // 5 - 2 = 3 waiting.
    for (int i = 0; i < 5; ++i) LazyRequest::Get(http.url("/status/200"), "pic", &lazy, nullptr, i);
    EXPECT_EQ(LazyRequest::GetQueuedRequests(), 5u);
    LazyRequest::setPause(false);
    EXPECT_EQ(LazyRequest::GetPendingRequests(), 2);
    EXPECT_EQ(LazyRequest::GetQueuedRequests(), 3u);
    ASSERT_TRUE(cctest::pumpUntil([&] { return lazy.answers == 5; }));
    EXPECT_EQ(LazyRequest::GetPendingRequests(), 0);
}

}  // namespace
