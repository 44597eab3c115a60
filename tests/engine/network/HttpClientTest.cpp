/*
 * Drives the process-wide HTTP client against loopback servers and checks the replies that come
 * back. A test queues requests through `send` or `makeRequest`; the response callback copies what
 * it gets into a `Reply`, and `waitFor` pumps the engine until enough replies have been collected.
 * Timeouts, the size limit and the cookie jar belong to the one shared client, so the fixtures put
 * them back around each test. Server routes are registered before the server starts, and handlers
 * that record something guard it with a mutex or an atomic, because they run outside the test's
 * own thread.
 */
#include "network/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "NetworkTestSupport.h"

using namespace cocos2d::network;

namespace {

// Copy of everything a test inspects, taken inside the callback so that nothing points into the
// response afterwards. A status such as 404 still counts as succeeded; a failed transfer is told
// by `succeeded == false` and a code of -1.
struct Reply {
    bool arrived = false;
    bool succeeded = false;
    long code = 0;
    std::string header;
    std::string body;
    std::string error;
    std::string tag;
};

// Sends one request and collects its reply; `replies` is appended to when the callback runs.
HttpRequest* makeRequest(const std::string& url, HttpRequest::Type type, std::vector<Reply>* replies,
                         const std::string& tag = "") {
    // The new request carries one reference that belongs to the caller, who has to release it
    // after handing it to the client.
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(type);
    request->setTag(tag);
    // The vector is captured as a bare pointer, so it has to outlive the request, including one
    // still waiting in the queue.
    request->setResponseCallback([replies](HttpClient*, HttpResponse* response) {
        Reply reply;
        reply.arrived = true;
        reply.succeeded = response->isSucceed();
        reply.code = response->getResponseCode();
        // Header and body are copied by range rather than as C strings, so zero bytes inside them
        // are kept and no terminator is needed.
        reply.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
        reply.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        reply.error = response->getErrorBuffer();
        reply.tag = response->getHttpRequest()->getTag();
        replies->push_back(reply);
    });
    return request;
}

// Queues a request and at once gives up the caller's reference; from then on the client's own hold
// keeps the request alive until its callback has run.
void send(const std::string& url, std::vector<Reply>* replies, const std::string& tag = "",
          HttpRequest::Type type = HttpRequest::Type::GET) {
    HttpRequest* request = makeRequest(url, type, replies, tag);
    HttpClient::getInstance()->send(request);
    request->release();
}

// The comparison is `>=`, so a surplus reply goes unnoticed here; a test that cares pumps some
// more frames and checks the size again. The vector has no lock, which relies on callbacks running
// while this thread pumps.
bool waitFor(const std::vector<Reply>& replies, size_t count) {
    return cctest::pumpUntil([&] { return replies.size() >= count; });
}

// The client is process-wide: each test starts it at its defaults, with an empty cookie jar.
class FreshHttpClientTest : public ::testing::Test {
protected:
    // Resetting on both sides matters: a test may inherit settings from one without this fixture,
    // and a failed ASSERT leaves the test body early but still reaches TearDown.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        HttpClient* client = HttpClient::getInstance();
        client->setTimeoutForConnect(30);
        client->setTimeoutForRequest(60);
        // 64 MiB, or 67,108,864 bytes, far above any body these tests receive in full.
        client->setMaxResponseSize(64 * 1024 * 1024);
        client->enableCookies("");
        client->clearCookies();
    }
};

// Adds a server with routes for a slow, a fast, a missing and a header-carrying answer. The client
// is reset first, then the server comes up.
class HttpClientTest : public FreshHttpClientTest {
protected:
    void SetUp() override {
        FreshHttpClientTest::SetUp();
        server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Long enough for the fast request to be answered first if it were running alongside.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("slow", "text/plain");
        });
        server.server.Get("/fast", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("fast", "text/plain");
        });
        server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server.server.Get("/headers", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Thing", "first value");
            res.set_content("ok", "text/plain");
        });
        // Starting comes last so that the server begins with all its routes. A derived fixture
        // adds its own routes before it calls this SetUp.
        server.start();
    }

    cctest::LoopbackServer server;
    std::vector<Reply> replies;
};

TEST_F(HttpClientTest, RequestsCompleteInSendOrderEvenWhenTheLaterOneIsFaster) {
    send(server.url("/slow"), &replies, "slow");
    send(server.url("/fast"), &replies, "fast");
    ASSERT_TRUE(waitFor(replies, 2));
    // The tag comes from the request and the body from the server, so checking both shows that
    // each reply is paired with its own request.
    EXPECT_EQ(replies[0].tag, "slow");
    EXPECT_EQ(replies[0].body, "slow");
    EXPECT_EQ(replies[1].tag, "fast");
    EXPECT_EQ(replies[1].body, "fast");
}

TEST_F(HttpClientTest, NotFoundArrivesAsACompletedExchangeWithItsStatusAndBody) {
    send(server.url("/missing"), &replies);
    ASSERT_TRUE(waitFor(replies, 1));
    // Success means that the exchange was completed, whatever the status, which is why a 404
    // leaves the error text empty.
    EXPECT_TRUE(replies[0].succeeded);
    EXPECT_EQ(replies[0].code, 404);
    EXPECT_EQ(replies[0].body, "no such thing");
    EXPECT_EQ(replies[0].error, "");
    // `rfind` with position 0 can only match at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(replies[0].header.rfind("HTTP/1.1 404 Not Found\n", 0), 0u) << replies[0].header;
}

TEST_F(HttpClientTest, HeaderTextIsTheStatusLineAndOneLinePerFieldJoinedByLineFeeds) {
    send(server.url("/headers"), &replies);
    ASSERT_TRUE(waitFor(replies, 1));
    const std::string& header = replies[0].header;
    EXPECT_EQ(header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << header;
    // The leading line feed pins the field to the start of a line, so the text can't be found in
    // the middle of another one.
    EXPECT_NE(header.find("\nX-Thing: first value"), std::string::npos) << header;
    EXPECT_EQ(header.find('\r'), std::string::npos);
    // Must stop the test here, because calling `back()` on an empty string is undefined.
    ASSERT_FALSE(header.empty());
    EXPECT_NE(header.back(), '\n');
    EXPECT_EQ(replies[0].code, 200);
}

TEST_F(HttpClientTest, UnreachablePortFailsWithCodeMinusOneAndAnErrorText) {
    cctest::SilentSocket closed(false);
    const int port = closed.port;
    // The port number is read before closing, which leaves an address where this test no longer
    // holds a socket.
    closed.close();
    send("http://127.0.0.1:" + std::to_string(port) + "/", &replies);
    ASSERT_TRUE(waitFor(replies, 1));
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].code, -1);
    EXPECT_FALSE(replies[0].error.empty());
    EXPECT_LT(replies[0].error.size(), 256u);
    EXPECT_TRUE(replies[0].header.empty());
    EXPECT_TRUE(replies[0].body.empty());
}

TEST_F(HttpClientTest, SilentServerIsGivenUpAfterTheTimeoutAndTheQueueMovesOn) {
    // Only the connect limit is shortened. The request limit stays at the 60 set by the reset, so
    // giving up early can't be credited to that one.
    HttpClient::getInstance()->setTimeoutForConnect(1);
    cctest::SilentSocket silent(true);
    send("http://127.0.0.1:" + std::to_string(silent.port) + "/", &replies, "silent");
    // Queued behind the silent one, so its answer shows that a failed request doesn't block those
    // after it.
    send(server.url("/fast"), &replies, "fast");
    ASSERT_TRUE(waitFor(replies, 2));
    EXPECT_EQ(replies[0].tag, "silent");
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].code, -1);
    EXPECT_FALSE(replies[0].error.empty());
    EXPECT_TRUE(replies[1].succeeded);
    EXPECT_EQ(replies[1].body, "fast");
}

// Promises a large body, then sends it one byte at a time with pauses, until the client hangs up.
void trickle(const std::string&, int connection, const std::atomic<bool>& stopping) {
    // With one byte per 20 ms, at most 50 bytes arrive per second and the promised 1,000,000 would
    // take over five hours. The loop ends when a send fails or when the server is told to stop.
    bool open = cctest::RawServer::sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
    while (open && !stopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open = cctest::RawServer::sendAll(connection, "x");
    }
}

TEST_F(HttpClientTest, TricklingServerIsCutOffAtTheRequestTimeLimitAndTheQueueMovesOn) {
    // Data keeps flowing with only short gaps, so a limit on idle time would not fire; the limit
    // has to cover the whole request.
    HttpClient::getInstance()->setTimeoutForRequest(1);
    cctest::RawServer trickling(trickle);
    send(trickling.url("/trickle"), &replies, "trickle");
    send(server.url("/fast"), &replies, "fast");
    ASSERT_TRUE(waitFor(replies, 2));
    EXPECT_EQ(replies[0].tag, "trickle");
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].code, -1);
    // The wording separates a time limit from other failures, such as the connection being closed
    // before the announced length was reached.
    EXPECT_NE(replies[0].error.find("timed out"), std::string::npos) << replies[0].error;
    EXPECT_TRUE(replies[1].succeeded);
    EXPECT_EQ(replies[1].body, "fast");
}

class HttpClientSizeLimit : public HttpClientTest {
protected:
    // The routes go in before the base SetUp, because that call starts the server.
    void SetUp() override {
        server.server.Get("/sized", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'a'), "application/octet-stream");
        });
        // No length announced, and no end: only the limit stops it.
        server.server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // The provider is asked for more as long as it returns true, and it never marks the
            // stream as done. Against a limit of 4095, the fourth chunk brings the total to 4096
            // and crosses it.
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(1024, 'b');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        HttpClientTest::SetUp();
    }
};

TEST_F(HttpClientSizeLimit, BodyOverTheLimitFailsWithAClearErrorAndALimitSizedBodyArrives) {
    // The limit is inclusive: a body of 4096 bytes passes at 4096 and fails at 4095.
    HttpClient::getInstance()->setMaxResponseSize(4096);
    send(server.url("/sized"), &replies, "at limit");
    ASSERT_TRUE(waitFor(replies, 1));
    EXPECT_TRUE(replies[0].succeeded);
    EXPECT_EQ(replies[0].body.size(), 4096u);

    // Lowered only after the first reply is in, so that the first request is judged by the old
    // limit alone.
    HttpClient::getInstance()->setMaxResponseSize(4095);
    send(server.url("/sized"), &replies, "announced");
    send(server.url("/endless"), &replies, "endless");
    ASSERT_TRUE(waitFor(replies, 3));
    // Index 0 is the earlier success. The two failures cover a body whose length is announced and
    // one whose size shows only as it arrives; both must come back without a partial body.
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(replies[i].succeeded) << replies[i].tag;
        EXPECT_EQ(replies[i].code, -1) << replies[i].tag;
        EXPECT_TRUE(replies[i].body.empty()) << replies[i].tag;
        EXPECT_EQ(replies[i].error, "The response body is larger than the limit of 4095 bytes.")
            << replies[i].tag;
    }
}

// Raises a flag from its destructor so that a test can see when the last reference goes. The flag
// must outlive the request, and it is atomic so that it can be read whichever thread drops that
// reference.
class TrackedRequest : public HttpRequest {
public:
    explicit TrackedRequest(std::atomic<bool>* destroyed) : _destroyed(destroyed) {}
    ~TrackedRequest() override { *_destroyed = true; }

private:
    std::atomic<bool>* _destroyed;
};

TEST_F(HttpClientTest, RequestReleasedAfterSendLivesUntilItsCallbackHasReturned) {
    std::atomic<bool> destroyed{false};
    bool aliveInCallback = false;
    auto* request = new TrackedRequest(&destroyed);
    request->setUrl(server.url("/fast"));
    request->setRequestType(HttpRequest::Type::GET);
    request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        // Both halves matter: the request has not been destroyed yet, and the response hands back
        // the very same object rather than a copy.
        aliveInCallback = !destroyed && response->getHttpRequest() == request;
    });
    // A null request has to be ignored without disturbing the valid one queued right after it.
    HttpClient::getInstance()->send(nullptr);
    HttpClient::getInstance()->send(request);
    request->release();
    EXPECT_FALSE(destroyed);
    // Waits for destruction rather than for a reply, since the callback runs earlier and the flag
    // it sets is checked afterwards.
    ASSERT_TRUE(cctest::pumpUntil([&] { return destroyed.load(); }));
    EXPECT_TRUE(aliveInCallback);
}

// A reply that finishes after its director is gone must not be posted to that director's scheduler; it
// reaches the next director once that one sends, ahead of the newer reply.
TEST_F(HttpClientTest, AReplyFinishedAfterItsDirectorWasPurgedArrivesUnderTheNextDirector) {
    std::promise<void> opened;
    // The handler is stored as a copyable function, so it needs a shared future; a plain
    // `std::future` can only be moved.
    std::shared_future<void> gate = opened.get_future().share();
    // A second server is used because the fixture's own was already started in SetUp.
    cctest::LoopbackServer gated;
    gated.server.Get("/gated", [gate](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    gated.start();

    send(gated.url("/gated"), &replies, "late");
    cocos2d::Director::getInstance()->purgeDirector();
    // Opening the gate only after the purge fixes the order: the late reply can't finish while the
    // old director is there. It also comes before any assertion that could return early, so the
    // handler isn't left waiting.
    opened.set_value();

    send(server.url("/fast"), &replies, "fast");
    ASSERT_TRUE(waitFor(replies, 2));
    EXPECT_EQ(replies[0].tag, "late");
    EXPECT_EQ(replies[0].body, "late");
    EXPECT_EQ(replies[1].tag, "fast");
    // `waitFor` is content with two or more replies, so a few extra frames give a duplicate
    // delivery time to show up.
    cctest::pumpFrames(5);
    EXPECT_EQ(replies.size(), 2u);
}

TEST_F(HttpClientTest, OlderTargetAndSelectorFormIsCalledWhenNoFunctionIsSet) {
    struct Receiver : cocos2d::Ref {
        void onReply(HttpClient*, HttpResponse* response) { code = response->getResponseCode(); }
        // Zero stands for "not called yet". A failed transfer would store -1, which also ends the
        // wait and then fails the comparison with 404.
        long code = 0;
    };
    auto* receiver = new Receiver();
    auto* request = new HttpRequest();
    request->setUrl(server.url("/missing"));
    request->setRequestType(HttpRequest::Type::GET);
    request->setResponseCallback(receiver, httpresponse_selector(Receiver::onReply));
    // One reference is the test's own, the other is taken by the request on its callback target.
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(cctest::pumpUntil([&] { return receiver->code != 0; }));
    EXPECT_EQ(receiver->code, 404);
    // The callback runs while the request still holds its target, so more frames are pumped to let
    // the request go before the count is expected to drop from 2 to 1.
    cctest::pumpFrames(5);
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}

// What arrives at the server for each request type, body and header line.
class HttpClientRequestTest : public FreshHttpClientTest {
protected:
    // One request as the server saw it. A header that was not sent reads as an empty string.
    struct Seen {
        std::string method;
        std::string body;
        std::string contentLength;
        std::string cookie;
    };

    void SetUp() override {
        FreshHttpClientTest::SetUp();
        // One handler serves all four methods, so `seen` grows in the order of arrival. It runs on
        // the server's side, hence the lock.
        const auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({req.method, req.body, req.get_header_value("Content-Length"),
                            req.get_header_value("Cookie")});
            res.set_header("Set-Cookie", "sid=abc123; Path=/");
            res.set_content("ok", "text/plain");
        };
        server.server.Get("/echo", record);
        server.server.Post("/echo", record);
        server.server.Put("/echo", record);
        server.server.Delete("/echo", record);
        server.start();
    }

    // Doesn't use `send`, because the body has to be set before the request is queued. Passing the
    // size lets an empty string through as a body of length 0.
    void sendWithBody(HttpRequest::Type type, const std::string& body) {
        HttpRequest* request = makeRequest(server.url("/echo"), type, &replies);
        request->setRequestData(body.data(), body.size());
        HttpClient::getInstance()->send(request);
        request->release();
    }

    cctest::LoopbackServer server;
    std::mutex mutex;
    std::vector<Seen> seen;
    std::vector<Reply> replies;
};

// The client works through its queue one request at a time, so `seen[i]` belongs to the i-th call
// here.
TEST_F(HttpClientRequestTest, BodyGoesOnlyWithPostAndPutAndTypeFourIsAGet) {
    sendWithBody(HttpRequest::Type::GET, "get body");
    sendWithBody(HttpRequest::Type::POST, "post body");
    sendWithBody(HttpRequest::Type::PUT, "put body");
    sendWithBody(HttpRequest::Type::DELETE, "delete body");
    sendWithBody(HttpRequest::Type::UNKNOWN, "no type");
    sendWithBody(HttpRequest::Type::POST, "");
    ASSERT_TRUE(waitFor(replies, 6));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, "post body");
    EXPECT_EQ(seen[2].method, "PUT");
    EXPECT_EQ(seen[2].body, "put body");
    EXPECT_EQ(seen[3].method, "DELETE");
    EXPECT_EQ(seen[3].body, "");
    EXPECT_EQ(seen[4].method, "GET");
    EXPECT_EQ(seen[4].body, "");
    EXPECT_EQ(seen[5].method, "POST");
    // "0" shows that the length was stated; had the header been left out, this would be an empty
    // string.
    EXPECT_EQ(seen[5].contentLength, "0");
}

TEST_F(HttpClientRequestTest, CookieJarAnswersOnlyTheHostThatSetTheCookie) {
    HttpClient::getInstance()->enableCookies(::testing::TempDir() + "cookies.txt");
    send(server.url("/echo"), &replies);
    // The first reply carries the Set-Cookie header, so it has to be in before the next two
    // requests can show what the jar does with it.
    ASSERT_TRUE(waitFor(replies, 1));
    send(server.url("/echo"), &replies);
    // The same server under another host name, so the name alone decides whether the cookie is
    // sent.
    send(server.url("/echo", "localhost"), &replies);
    ASSERT_TRUE(waitFor(replies, 3));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen[0].cookie, "");
    EXPECT_EQ(seen[1].cookie, "sid=abc123");
    EXPECT_EQ(seen[2].cookie, "");
}

// Accepts one connection on a loopback port, keeps the request's bytes up to the blank line and
// answers 204, so that the exact header lines can be inspected.
class RawRequestCapture {
public:
    RawRequestCapture() {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zero-filling leaves the port at 0, which lets the system pick a free one; `getsockname`
        // then reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Listening starts before the constructor returns, so a client may connect even if the
        // thread has not reached `accept` yet.
        listen(_fd, 1);
        _thread = std::thread([this] { serveOne(); });
    }
    ~RawRequestCapture() {
        // Waits until one connection has been served, so each capture needs a request sent to it.
        // The listening socket is closed only after that, as the thread uses it.
        _thread.join();
        close(_fd);
    }

    // Valid once the reply to the request has arrived.
    std::string request;
    int port = 0;

private:
    void serveOne() {
        const int connection = accept(_fd, nullptr, nullptr);
        if (connection < 0) return;
        char chunk[1024];
        // Searches the collected text, not the latest chunk, because the blank line may be split
        // across two reads.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(connection, chunk, sizeof(chunk), 0);
            // 0 means that the peer closed the connection and a negative value is an error;
            // neither will bring the blank line.
            if (got <= 0) break;
            request.append(chunk, static_cast<size_t>(got));
        }
        const std::string reply = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        (void)!write(connection, reply.data(), reply.size());
        close(connection);
    }

    int _fd = -1;
    std::thread _thread;
};

TEST(HttpClientHeaderLines, ValueAfterTheColonIsSentExactlyAsGiven) {
    std::vector<Reply> replies;
    RawRequestCapture capture;
    HttpRequest* request = makeRequest("http://127.0.0.1:" + std::to_string(capture.port) + "/h",
                                       HttpRequest::Type::UNKNOWN, &replies);
    // In turn: extra blanks are kept, a missing blank is not added, an empty value is still sent,
    // a line without a colon is dropped, and a line break inside a value must not produce a second
    // header.
    request->setHeaders({"X-Padded:  two blanks", "X-Tight:none", "X-Empty:", "no colon here",
                         "X-Split: a\r\nX-Injected: b"});
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(waitFor(replies, 1));
    EXPECT_EQ(replies[0].code, 204);
    EXPECT_EQ(replies[0].header.rfind("HTTP/1.1 204 No Content", 0), 0u);
    const std::string& sent = capture.request;
    EXPECT_EQ(sent.rfind("GET /h HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("\r\nX-Padded:  two blanks\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\r\nX-Tight:none\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\r\nX-Empty:"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("no colon"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("X-Injected"), std::string::npos) << sent;
}

}  // namespace

namespace {

// A server whose certificate no authority signed: the client must refuse it, not talk to it.
TEST(HttpClientTls, ServerCertificateIsVerified) {
    const std::string data = std::string(CC_TEST_DATA_DIR) + "/network/";
    httplib::SSLServer server((data + "selfsigned-cert.pem").c_str(), (data + "selfsigned-key.pem").c_str());
    // Checked before the thread exists; returning from the test with a joinable `std::thread`
    // would end the process.
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> served{0};
    server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // The loop that follows waits for the server to run, so that both the request and the later
    // `stop` meet a listening server.
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<Reply> replies;
    send("https://127.0.0.1:" + std::to_string(port) + "/", &replies);
    // Stored instead of asserted, because an early return here would skip `stop` and `join`.
    const bool arrived = waitFor(replies, 1);
    server.stop();
    thread.join();
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(replies[0].succeeded);
    EXPECT_EQ(replies[0].code, -1);
    EXPECT_NE(replies[0].error.find("certificate"), std::string::npos) << replies[0].error;
    // The refusal comes during the handshake, before any HTTP request could reach the handler.
    EXPECT_EQ(served, 0);
}

}  // namespace
