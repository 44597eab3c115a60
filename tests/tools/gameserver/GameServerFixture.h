/*
 * Each test gets its own server on a loopback port, backed by a database file in a temporary
 * folder and a clock fixed at 1234567890. SetUp fills the options, lets Configure change them,
 * then starts the server and points an HTTP client at the port it returned. The helpers build
 * query strings, send them through that client and turn replies into JSON, with a missing reply
 * becoming JSON null so that checks fail instead of crashing. Arguments go into the query as
 * given, so callers percent-encode them first.
 */
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "GameServer.h"
#include "Secrets.h"
#include "support/TempFolder.h"

namespace gameservertest {

constexpr char kApp[] = "vellorymobile";
constexpr char kSecret[] = "Tq2UdJd9GrAq3CuBo2Zq";

struct Login {
    std::string session;
    std::string password;
    long long userId = 0;
};

// A loopback game server on a fresh database file, and a client of it. Subclasses change the
// server's options in Configure.
class GameServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gameserver::Options options;
        options.databasePath = DatabasePath();
        options.clock = [] { return 1234567890LL; };
        Configure(options);
        server = std::make_unique<gameserver::GameServer>(options);
        port = server->Start();
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    // The server stopped and started again on its file, with the same options.
    void Restart() {
        // A copy, because the server that owns the options is destroyed by the assignment below.
        // Start may return another port, so the client is rebuilt too.
        const gameserver::Options options = server->GetOptions();
        server->Stop();
        server = std::make_unique<gameserver::GameServer>(options);
        port = server->Start();
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override { server->Stop(); }
    // Runs once, from SetUp, after the defaults are in place and before the server exists; Restart
    // reuses the result without calling it.
    virtual void Configure(gameserver::Options&) {}

    std::string DatabasePath() const { return folder.path() + "/server.db3"; }

    // The device is sent percent-encoded, but the default signature is computed over the decoded
    // "iPhone9,1". Another device therefore needs its own signature. The trailing "&" lets callers
    // append parameters directly.
    static std::string Signed(const std::string& device = "iPhone9%2C1", const std::string& signature = "") {
        const std::string sig =
            signature.empty() ? gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) : signature;
        return std::string("?app_name=") + kApp + "&device_id=" + device + "&signature=" + sig +
               "&sku=paid&v=1&";
    }
    static std::string Plain() { return std::string("?app_name=") + kApp + "&sku=paid&v=1&"; }

    static rapidjson::Document Parse(const httplib::Result& reply) {
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "null");
        return document;
    }
    rapidjson::Document GetJson(const std::string& target) { return Parse(client->Get(target.c_str())); }
    rapidjson::Document PostJson(const std::string& target, const std::string& body) {
        return Parse(client->Post(target.c_str(), body, "text/plain"));
    }

    // A blob call that posts (create, store, cas, append) on the key, as the player of the session.
    rapidjson::Document Blob(const std::string& call, const std::string& key, const std::string& session,
                             const std::string& body, const std::string& more = "") {
        // The key is followed by an empty bucket and the session; "more" has to begin with its own
        // "&".
        return PostJson("/mobile_controller/blob/" + call + Plain() + "key=" + key +
                            "&bucket=&session_id=" + session + more,
                        body);
    }
    // The error a blob read of the header form (read, car, init_app) answered with; "" for the blob.
    std::string ReadError(const std::string& call, const std::string& key, const std::string& session) {
        const auto reply = client->Get(("/mobile_controller/blob/" + call + Plain() + "key=" + key +
                                        "&bucket=&session_id=" + session + "&revision=0")
                                           .c_str());
        // An absent header reads as "", so a lost reply needs a text of its own.
        return reply ? reply->get_header_value("error_code") : "no reply";
    }
    long long CoinsOf(const Login& login) {
        const rapidjson::Document reply =
            GetJson("/mobile_controller/currency_balance" + Signed() + "session_id=" + login.session);
        // -1 tells a failed call from a balance of zero.
        return reply.IsObject() && reply.HasMember("gc_mqhr_hard") ? reply["gc_mqhr_hard"].GetInt64() : -1;
    }

    // "" also stands for no reply or a reply that is not an object, so it does not prove success.
    static std::string ErrorOf(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("error_code") ? reply["error_code"].GetString() : "";
    }
    static bool Succeeded(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool() &&
               reply["success"].GetBool();
    }

    // A new account's session, password and user id.
    Login CreateAccount(const std::string& email) {
        const auto reply =
            GetJson("/mobile_controller/create_email_login" + Signed() + "email_address=" + email);
        EXPECT_TRUE(reply.IsObject() && reply.HasMember("session_id")) << ErrorOf(reply);
        // EXPECT does not leave the method, and ASSERT cannot be used in one that returns a value,
        // so a failure returns an empty login here.
        if (!reply.IsObject() || !reply.HasMember("session_id")) return {};
        return {reply["session_id"].GetString(), reply["password"].GetString(), reply["user_id"].GetInt64()};
    }

    // Declared before the server and client, hence destroyed after them.
    cctest::TempFolder folder;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
};

}  // namespace gameservertest
