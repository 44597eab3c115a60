/*
 * Feeds hand-made HTTP replies to a YondelServerOp and checks what its requester hears: result,
 * error code, revision, data length and blob. Reply packs status, headers and body into a response
 * and calls HandleWebResponse directly, so nothing crosses the network. The callback runs inside
 * that call, and a recorder keeps what it saw. Handling a reply also deletes the op, so the tests
 * look at the recorder afterwards and leave the op alone.
 */
#include "YondelServerOp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RequestRecorder.h"
#include "ServerBlob.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace {

using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

using gametest::Seen;
using Recorder = gametest::RequestRecorder;

// The smallest concrete op: Execute sends nothing, and the destructor sets an optional flag so a
// test can see that the op was freed. The flag must outlive the op.
class TestOp : public YondelServerOp {
public:
    TestOp(IRequestCallBack* callback, ResponseType type, bool* deleted)
        : YondelServerOp(callback, &kContext, type, "Test", OP_CAS_BLOB), _deleted(deleted) {}
    ~TestOp() override {
        if (_deleted != nullptr) *_deleted = true;
    }
    int Execute() override { return 0; }
    static const int kContext;

private:
    bool* _deleted;
};
// The address is what matters: it is handed over as the requester's context and compared with what
// the callback received.
const int TestOp::kContext = 7;

// Hands the op one reply, as the transport does on the main thread.
void Reply(YondelServerOp* op, unsigned status, const std::string& body,
           const std::string& headers = "HTTP/1.1 200 OK") {
    // Both objects are reference counted. The response retains the request, so the request can be
    // released early and its URL still read below; the response itself is released after the op
    // has finished with it.
    auto* request = new HttpRequest();
    request->setUrl("http://127.0.0.1/x");
    auto* response = new HttpResponse(request);
    request->release();
    std::vector<char> headerBytes(headers.begin(), headers.end());
    response->setResponseHeader(&headerBytes);
    std::vector<char> bodyBytes(body.begin(), body.end());
    response->setResponseData(&bodyBytes);
    // Set even for error statuses and missing replies, because the op is told the outcome through
    // the status argument.
    response->setSucceed(true);
    op->HandleWebResponse(nullptr, request->getUrl(), status, response->getResponseData(), response);
    response->release();
}

class YondelServerOpTest : public ::testing::Test {
protected:
    void SetUp() override {
        YondelServer::Init();
        // Counts logins instead of performing them. The lambda holds this fixture's address, so
        // TearDown must replace the links before the fixture is destroyed.
        YondelServer::GetLinks().relogin = [this] { ++relogins; };
    }
    void TearDown() override { YondelServer::GetLinks() = YondelServer::Links(); }

    // The recorder can be a local because the callback has already run when Reply returns; a copy
    // of what it saw goes to the test.
    Seen replyJson(const std::string& body, unsigned status = 200) {
        Recorder recorder;
        Reply(new TestOp(&recorder, YondelServerOp::ResponseJson, nullptr), status, body);
        return recorder.seen;
    }

    int relogins = 0;
};

struct JsonCase {
    const char* label;
    const char* body;
    int result;
    int errorCode;
};

class YondelServerOpJsonTest : public YondelServerOpTest, public ::testing::WithParamInterface<JsonCase> {};

// Whatever the envelope says, including text that is no JSON at all, the requester must be called
// exactly once.
TEST_P(YondelServerOpJsonTest, TheEnvelopeGivesResultAndError) {
    const Seen seen = replyJson(GetParam().body);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.result, GetParam().result);
    EXPECT_EQ(seen.errorCode, GetParam().errorCode);
}

// A text error_code makes the reply a failure, even an empty one, which gives result 3 with code
// 0. A number there is ignored: 13 with the message "permission" falls through to the message and
// gives 17, while 13 alone counts as success. For "validation" the first usable field decides,
// with username ahead of password whatever their order in the JSON, so that case gives 26 and not
// 24. Empty arrays are skipped, and unknown words or missing details fall back to 9. A body that
// is not a JSON object gives result 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, YondelServerOpJsonTest,
    ::testing::Values(
        JsonCase{"EmptyObject", "{}", 1, 0}, JsonCase{"SuccessTrue", R"({"success":true})", 1, 0},
        JsonCase{"SuccessFalse", R"({"success":false})", 3, 1},
        JsonCase{"KnownName", R"({"error_code":"invalid_key"})", 3, 13},
        JsonCase{"UnknownName", R"({"error_code":"no_such_error"})", 3, 1},
        JsonCase{"EmptyName", R"({"error_code":""})", 3, 0},
        JsonCase{"NumberIsNoName", R"({"error_code":13})", 1, 0},
        JsonCase{"NumberThenMessage", R"({"error_code":13,"error_msg":"permission"})", 3, 17},
        JsonCase{"NumberThenSuccessFalse", R"({"error_code":13,"success":false})", 3, 1},
        JsonCase{"ValidationEmailUnique",
                 R"({"error_code":"validation","error_details":{"email":["unique"]}})", 3, 23},
        JsonCase{"ValidationUnknownWord", R"({"error_code":"validation","error_details":{"email":["odd"]}})",
                 3, 9},
        JsonCase{"ValidationSkipsEmptyArray",
                 R"({"error_code":"validation","error_details":{"username":[],"password":["format"]}})", 3,
                 24},
        JsonCase{
            "ValidationUsernameFirst",
            R"({"error_code":"validation","error_details":{"password":["format"],"username":["unique"]}})", 3,
            26},
        JsonCase{"ValidationWithoutDetails", R"({"error_code":"validation","error_details":[1]})", 3, 9},
        JsonCase{"Array", "[1,2]", 4, 0}, JsonCase{"NoJson", "<html>busy</html>", 4, 0},
        JsonCase{"Empty", "", 4, 0}, JsonCase{"CutShort", R"({"success":tr)", 4, 0},
        JsonCase{"ServerAsksAgainEndsAsFailure", R"({"error_code":"server"})", 3, 2},
        JsonCase{"LockAsksAgainEndsAsFailure", R"({"error_code":"lock"})", 3, 18}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.label); });

// The revision needs 64 bits, since 5000000000 does not fit in 32. A revision sent as text is not
// converted: "7" reads as 0.
TEST_F(YondelServerOpTest, RevisionAndSizeComeFromTheEnvelope) {
    const Seen seen = replyJson(R"({"success":true,"blob-revision":5000000000,"blob-size":12})");
    EXPECT_EQ(seen.revision, 5000000000LL);
    EXPECT_EQ(seen.dataLength, 12);
    const Seen failed = replyJson(R"({"error_code":"revision_mismatch","blob-revision":"7"})");
    EXPECT_EQ(failed.result, 3);
    EXPECT_EQ(failed.errorCode, 16);
    EXPECT_EQ(failed.revision, 0);
}

// A reply that asks for a retry still ends this op: the requester hears it once, with a retry
// count of 1, and the op is freed.
TEST_F(YondelServerOpTest, RepliesThatAskForARetryAreCountedAndReleased) {
    for (const char* body : {R"({"error_code":"server"})", R"({"error_code":"lock"})"}) {
        bool deleted = false;
        Recorder recorder;
        Reply(new TestOp(&recorder, YondelServerOp::ResponseJson, &deleted), 200, body);
        EXPECT_TRUE(deleted) << body;
        EXPECT_EQ(recorder.seen.calls, 1) << body;
        EXPECT_EQ(recorder.seen.retryCount, 1) << body;
    }
}

// Status 400 has its own result, 2. The other statuses tried give result 3 with the server error,
// although the same body "{}" under status 200 would be a success.
TEST_F(YondelServerOpTest, StatusesOtherThan200And400AreFailuresWithACallback) {
    const Seen bad = replyJson("{}", 400);
    EXPECT_EQ(bad.result, 2);
    EXPECT_EQ(bad.errorCode, 1);
    for (unsigned status : {500u, 503u, 404u, 302u}) {
        bool deleted = false;
        Recorder recorder;
        Reply(new TestOp(&recorder, YondelServerOp::ResponseJson, &deleted), status, "{}");
        EXPECT_TRUE(deleted) << status;
        EXPECT_EQ(recorder.seen.calls, 1) << status;
        EXPECT_EQ(recorder.seen.result, 3) << status;
        EXPECT_EQ(recorder.seen.errorCode, YondelServer::ErrorServer) << status;
        EXPECT_EQ(recorder.seen.retryCount, 1) << status;
    }
}

TEST_F(YondelServerOpTest, NoReplyIsResultFive) {
    const Seen seen = replyJson("", WebRequest::kNoReplyStatus);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.result, 5);
    EXPECT_EQ(seen.errorCode, 1);
}

// An expired login is not reported to the requester, so code waiting for the callback hears
// nothing from this op. The op is freed and the relogin link is called, whether the error stands
// in the JSON body or, for a blob op, in the headers.
TEST_F(YondelServerOpTest, LoginErrorDeletesWithoutCallbackAndLogsInAgain) {
    bool deleted = false;
    Recorder recorder;
    Reply(new TestOp(&recorder, YondelServerOp::ResponseJson, &deleted), 200, R"({"error_code":"login"})");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(recorder.seen.calls, 0);
    EXPECT_EQ(relogins, 1);
    auto* blobOp = new TestOp(&recorder, YondelServerOp::ResponseHeaderBlob, nullptr);
    blobOp->blob = new ServerBlob("1:a", "");
    Reply(blobOp, 200, "", "HTTP/1.1 200 OK\nerror_code: login");
    EXPECT_EQ(recorder.seen.calls, 0);
    EXPECT_EQ(relogins, 2);
}

struct HeaderCase {
    const char* label;
    const char* headers;
    int result;
    int errorCode;
    const char* blobData;
    long long blobRevision;
};

class YondelServerOpHeaderTest : public YondelServerOpTest,
                                 public ::testing::WithParamInterface<HeaderCase> {};

// The blob starts as "old" at revision 4, so a blob the op left alone can be told from one it
// filled.
TEST_P(YondelServerOpHeaderTest, HeadersGiveResultErrorAndBlob) {
    const HeaderCase& c = GetParam();
    Recorder recorder;
    auto* op = new TestOp(&recorder, YondelServerOp::ResponseHeaderBlob, nullptr);
    op->blob = new ServerBlob("9:user", "");
    op->blob->SetData(std::string("old"));
    op->blob->SetRevision(4);
    Reply(op, 200, "new bytes", c.headers);
    EXPECT_EQ(recorder.seen.calls, 1);
    EXPECT_EQ(recorder.seen.result, c.result);
    EXPECT_EQ(recorder.seen.errorCode, c.errorCode);
    EXPECT_EQ(recorder.seen.blobData, c.blobData);
    EXPECT_EQ(recorder.seen.blobRevision, c.blobRevision);
}

// Just the first case touches the blob, taking the body and revision 17. A reply without a
// revision is refused with code 2 even though its body is there, and spaces around a header value
// are ignored, so "  lock " still gives 18.
INSTANTIATE_TEST_SUITE_P(
    Cases, YondelServerOpHeaderTest,
    ::testing::Values(
        HeaderCase{"Read", "HTTP/1.1 200 OK\nContent-Length: 9\nblob-revision: 17", 1, 0, "new bytes", 17},
        HeaderCase{"RevisionMatchLeavesTheBlob",
                   "HTTP/1.1 200 OK\nerror_code: revision_match\nblob-revision: 4", 3, 16, "old", 4},
        HeaderCase{"MissingBlob", "HTTP/1.1 200 OK\nerror_code: invalid_key", 3, 13, "old", 4},
        HeaderCase{"NoRevisionEndsAsFailure", "HTTP/1.1 200 OK\nContent-Length: 9", 3, 2, "old", 4},
        HeaderCase{"LockEndsAsFailure", "HTTP/1.1 200 OK\nerror_code:  lock ", 3, 18, "old", 4}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.label); });

// Raw replies carry no revision header, so the blob gets 1. The length 3 is passed explicitly
// because a string built from the bare literal would stop at the zero byte after one character.
TEST_F(YondelServerOpTest, RawRepliesFillTheBlobWithRevisionOne) {
    Recorder recorder;
    auto* op = new TestOp(&recorder, YondelServerOp::ResponseRawBlob, nullptr);
    op->blob = new ServerBlob("9:drawing_x", "");
    Reply(op, 200, std::string("\x01\x00\x02", 3));
    EXPECT_EQ(recorder.seen.result, 1);
    EXPECT_EQ(recorder.seen.blobData, std::string("\x01\x00\x02", 3));
    EXPECT_EQ(recorder.seen.blobRevision, 1);
    EXPECT_EQ(recorder.seen.dataLength, 3);
}

// The requester gets the blob even when the server reports a missing key, and may keep it beyond
// the callback.
TEST_F(YondelServerOpTest, ARequesterMayTakeTheBlob) {
    Recorder recorder;
    recorder.keepBlob = true;
    auto* op = new TestOp(&recorder, YondelServerOp::ResponseHeaderBlob, nullptr);
    op->blob = new ServerBlob("9:commandqueue", "");
    Reply(op, 200, "", "HTTP/1.1 200 OK\nerror_code: invalid_key");
    ASSERT_NE(recorder.kept, nullptr);
    EXPECT_EQ(recorder.kept->GetKey(), "9:commandqueue");
    EXPECT_EQ(recorder.lastContext, &TestOp::kContext);
    // Having taken the blob, the recorder's side owns it and must free it.
    delete recorder.kept;
}

// A request handle marks the op as in flight. Deleting it then must still tell the requester, with
// the same result as a missing reply, so that nobody waits forever.
TEST_F(YondelServerOpTest, DeletedInFlightTheRequesterHearsResultFive) {
    Recorder recorder;
    auto* op = new TestOp(&recorder, YondelServerOp::ResponseJson, nullptr);
    op->requestHandle = 5;
    delete op;
    EXPECT_EQ(recorder.seen.calls, 1);
    EXPECT_EQ(recorder.seen.result, 5);
}

// The accessors are read inside the callback, while the op still exists. The numeric "password" is
// passed over in favour of "mobile_password", and ShowRewards has to cope with the empty and
// numeric entries in its list.
TEST_F(YondelServerOpTest, ReplyAccessorsReadTheEnvelope) {
    struct Reader : IRequestCallBack {
        void Callback(YondelServerOp* op, const void*) override {
            email = op->GetEmailAddress();
            password = op->GetPassword();
            op->ShowRewards();
        }
        std::string email, password;
    } reader;
    Reply(
        new TestOp(&reader, YondelServerOp::ResponseJson, nullptr), 200,
        R"({"mobile_email_address":"a@b.c","password":7,"mobile_password":"pw","reward_msg":["one","",2,"two"]})");
    EXPECT_EQ(reader.email, "a@b.c");
    EXPECT_EQ(reader.password, "pw");
    // With an array as the envelope there is no address to find, so the one left from the first
    // reply must be overwritten with empty text.
    Reply(new TestOp(&reader, YondelServerOp::ResponseJson, nullptr), 200, "[]");
    EXPECT_EQ(reader.email, "");
}

}  // namespace
