// The loopback game server with one e-mail account, whose client the game's managers play, for
// benchmarks that run the game's own server calls in-process.
#pragma once

#include <httplib.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameServer.h"
#include "GameSettings.h"
#include "Secrets.h"
#include "ServerBlobCache.h"
#include "YondelServer.h"
#include "platform/FileUtils.h"

// Starts a game server on a scratch folder, creates an e-mail login over HTTP and points the
// process-wide game settings at that server and session. Construction does all of this in order
// and reports failure only through Ready(), so callers check that before using the session. The
// destructor stops the server and deletes the folder.
class LoopbackPlayer {
public:
    static constexpr char kApp[] = "vellorymobile";

    // `folderPrefix` names the scratch folder under /tmp; `email` the account's address.
    LoopbackPlayer(const std::string& folderPrefix, const std::string& email) {
        std::string pattern = "/tmp/" + folderPrefix + "-XXXXXX";
        // mkdtemp writes the final name over the X's in place. On failure there is no server, the
        // port stays -1 and the user 0.
        if (mkdtemp(pattern.data()) == nullptr) return;
        _folder = pattern;
        // Set before the login, whose last step opens the blob cache.
        cocos2d::FileUtils::getInstance()->setWritablePath(_folder + "/");
        gameserver::Options options;
        options.databasePath = _folder + "/server.db3";
        _server = std::make_unique<gameserver::GameServer>(options);
        _port = _server->Start();
        LogIn(email);
    }
    ~LoopbackPlayer() {
        // The server's database lies in the folder, so the server stops before the folder goes.
        if (_server) _server->Stop();
        if (!_folder.empty()) std::filesystem::remove_all(_folder);
    }
    LoopbackPlayer(const LoopbackPlayer&) = delete;
    LoopbackPlayer& operator=(const LoopbackPlayer&) = delete;

    bool Ready() const { return _user != 0; }
    unsigned long long User() const { return _user; }
    int Port() const { return _port; }
    const std::string& Session() const { return _session; }

private:
    void LogIn(const std::string& email) {
        httplib::Client client("127.0.0.1", _port);
        const std::string secret = GameSettings::GetServerSecret();
        // The signature covers the same app name and device id that are sent here and given to
        // YondelServer below.
        const std::string query = std::string("?app_name=") + kApp + "&device_id=bench&signature=" +
                                  gameserver::Secrets::Signature(kApp, "bench", secret) +
                                  "&sku=paid&v=1&email_address=" + httplib::detail::encode_query_param(email);
        const auto reply = client.Get(("/mobile_controller/create_email_login" + query).c_str());
        rapidjson::Document login;
        // A failed request is parsed as JSON null, which the object check below turns into an
        // early return.
        login.Parse(reply ? reply->body.c_str() : "null");
        if (!login.IsObject() || !login.HasMember("session_id")) return;
        const std::string url = "http://127.0.0.1:" + std::to_string(_port);
        // Both addresses are in the environment before YondelServer::Init() runs.
        setenv("CC_SERVER_MAIN_URL", url.c_str(), 1);
        setenv("CC_SERVER_MOBILE_DATA_URL", url.c_str(), 1);
        YondelServer::Init();
        YondelServer::SetAppName(kApp);
        YondelServer::SetSecretKey(secret.c_str());
        YondelServer::SetDeviceID("bench");
        _session = login["session_id"].GetString();
        GameSettings::SetSessionID(_session);
        _user = login["user_id"].GetUint64();
        GameSettings::SetMobileUserID(_user);
        ServerBlobCache::GetInstance()->Open();
    }

    std::string _folder;
    std::unique_ptr<gameserver::GameServer> _server;
    int _port = -1;
    std::string _session;
    // Zero means not logged in; Ready() tests this.
    unsigned long long _user = 0;
};
