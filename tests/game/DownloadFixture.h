/*
 * Gives download tests a running local server and recorders for what the managers report. SetUp
 * starts the server, publishes its address through CC_CONFIG_URL, resets the singletons and then
 * hooks their links to the counters and lists here. A test drives the services and checks those
 * records, or asks the server what it received. TearDown resets the singletons again before the
 * server stops.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BadgeDictionary.h"
#include "ConfigDocuments.h"
#include "ConfigManager.h"
#include "DictionaryManager.h"
#include "DownloadedFile.h"
#include "FileDownloader.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "KDDictionary.h"
#include "StoreFixture.h"
#include "engine/network/NetworkTestSupport.h"

namespace gametest {

// The loopback server as the static configuration host, the settings store over temporary folders,
// and the download services fresh, with their calls out recorded.
class DownloadTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        server = std::make_unique<gameserver::GameServer>();
        server->RecordRequests();
        // The configuration address below is built from BaseURL, so the server has to be started
        // first.
        ASSERT_GT(server->Start(), 0);
        configUrl = std::make_unique<ScopedEnv>("CC_CONFIG_URL",
                                                (server->BaseURL() + gameserver::kStaticBasePath).c_str());
        GameSettings::SetSelectedLocale("en_us");
        // This puts default links back, so it must come before the hooks below or it would wipe
        // them.
        resetServices();
        DictionaryManager::GetLinks().startLogin = [this] { ++logins; };
        DictionaryManager::GetLinks().showSpinner = [this](const std::string& text) { spinners.push_back(text); };
        DictionaryManager::GetLinks().hideSpinner = [this] { ++hiddenSpinners; };
        DictionaryManager::GetLinks().showDownloadError = [this](const std::string& text) { errors.push_back(text); };
        ConfigManager::GetLinks().showDownloadError = [this](const std::string& text) { errors.push_back(text); };
        FileDownloader::Init();
    }

    void TearDown() override {
        // The hooks capture this fixture while the singletons outlive it, so they are dropped
        // before it is destroyed.
        resetServices();
        server->Stop();
        configUrl.reset();
        StoreTest::TearDown();
    }

    void resetServices() {
        FileDownloader::Shutdown();
        DictionaryManager::GetInstance()->Reset();
        DictionaryManager::GetLinks() = DictionaryManager::Links();
        ConfigManager::GetInstance()->Reset();
        ConfigManager::GetLinks() = ConfigManager::Links();
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        KDDictionary::_WinPhrases.clear();
    }

    std::string downloads() const { return DownloadedFile::GetDownloadsPath(); }

    // Attempts to fetch one path the server received: each starts with one header request.
    int received(const std::string& path) {
        int count = 0;
        for (const auto& call : server->GetReceived()) {
            // Adds 1 or 0 per call. The path matches as a substring, so "doc.json" also counts a
            // HEAD for "doc.json.gz".
            count += call.method == "HEAD" && call.target.find(path) != std::string::npos;
        }
        return count;
    }

    // The next fetch sends half its body; the header request before it is answered normally.
    void truncateNextFetches(int fetches) {
        // Each fetch takes two faults, in order: a zero delay used up by the header request, then
        // the cut body. Two fetches queue four.
        for (int i = 0; i < fetches; ++i) {
            server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::Delay, 0});
            server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::TruncateBody});
        }
    }

    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<ScopedEnv> configUrl;
    int logins = 0;
    int hiddenSpinners = 0;
    std::vector<std::string> spinners;
    // Both DictionaryManager and ConfigManager append here, so an entry does not tell which one
    // reported it.
    std::vector<std::string> errors;
};

}  // namespace gametest
