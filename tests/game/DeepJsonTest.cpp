// Every reader of JSON from outside, fed the same hostile document: two million open arrays, a couple
// of kilobytes once gzipped. Each must refuse it and go on as it does for any unusable document.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConfigManager.h"
#include "DictionaryManager.h"
#include "DownloadedFile.h"
#include "EventManager.h"
#include "EventsJsonDownloader.h"
#include "ExperimentJsonDownloader.h"
#include "ExperimentManager.h"
#include "FileDownloader.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "PreLoginJsonLoadedEvent.h"
#include "RequestRecorder.h"
#include "StaticHost.h"
#include "StoreFixture.h"
#include "StringTable.h"
#include "WordListBuilder.h"
#include "YondelServerOp.h"
#include "base/NotificationCenter.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/ui/CCUISpriteAsync.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace gametest {
namespace {

// Built on the first call and shared by reference, so the cases do not each make two million
// characters.
const std::string& HostileDocument() {
    static const std::string kDocument(2000000, '[');
    return kDocument;
}

// The fixed ETag gives the document a validator that stays the same between starts, which lets a
// second start find its copy current.
gameserver::StaticFile Gzipped(const std::string& bytes) {
    gameserver::StaticFile file;
    file.body = wordlist::Gzip(bytes);
    file.headers = {{"ETag", "\"hostile\""}};
    return file;
}

// Execute sends nothing; the test hands the reply to HandleWebResponse itself, so the parsing runs
// without a server.
class ReplyOp : public YondelServerOp {
public:
    explicit ReplyOp(IRequestCallBack* callback)
        : YondelServerOp(callback, nullptr, ResponseJson, "Deep", OP_READ_BLOB) {}
    int Execute() override { return 0; }
};

// Counts the posts of one notification.
class NotificationCounter : public cocos2d::Ref {
public:
    // Only the pointer to the name is kept, and the destructor uses it again, so the text must
    // outlive the counter.
    explicit NotificationCounter(const char* name) : _name(name) {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, CC_CALLFUNCO_SELECTOR(NotificationCounter::onPost), name, nullptr);
    }
    // The counter lives on a test's stack and must leave the center before its memory goes.
    ~NotificationCounter() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this, _name);
    }
    void onPost(cocos2d::Ref*) { ++posts; }
    int posts = 0;

private:
    const char* _name;
};

// Registration is tied to this object's address and undone in the destructor, so the listener has
// to stay where it was built.
struct PreLoginListener {
    PreLoginListener() { EventManager::GetInstance()->RegisterForEvent(this, &PreLoginListener::on); }
    ~PreLoginListener() { EventManager::GetInstance()->UnRegisterForEvent(this, &PreLoginListener::on); }
    void on(PreLoginJsonLoadedEvent*) { ++loaded; }
    int loaded = 0;
};

// The static host is the configuration host; the downloads run against it.
class DeepJsonTest : public StoreTest {
public:
    // The order matters: the server must be running before its base URL goes into the environment,
    // and the variable must be set before start() brings up the services that download.
    void SetUp() override {
        StoreTest::SetUp();
        server = std::make_unique<gameserver::GameServer>();
        gameserver::AddStaticCalls(*server, host);
        server->RecordRequests();
        ASSERT_GT(server->Start(), 0);
        configUrl = std::make_unique<ScopedEnv>("CC_CONFIG_URL", (server->BaseURL() + "static").c_str());
        GameSettings::SetSelectedLocale("en_us");
        start();
    }

    // Services stop before the server does, so no download is left running against a closed host,
    // and the variable is taken back before the base class cleans up.
    void TearDown() override {
        resetServices();
        server->Stop();
        configUrl.reset();
        StoreTest::TearDown();
    }

    // The services are singletons and outlive a test. Putting default links back also drops the
    // startLogin function, which holds a pointer to the fixture that set it.
    static void resetServices() {
        FileDownloader::Shutdown();
        DictionaryManager::GetInstance()->Reset();
        DictionaryManager::GetLinks() = DictionaryManager::Links();
        ConfigManager::GetInstance()->Reset();
        ConfigManager::GetLinks() = ConfigManager::Links();
        KDEventsManager::Reset();
    }

    // A start of the game over the files earlier starts left: fresh services, the downloads on disk.
    void start() {
        resetServices();
        // The login count is not reset by a start, so after the second start a test waits for 2,
        // not 1.
        DictionaryManager::GetLinks().startLogin = [this] { ++logins; };
        FileDownloader::Init();
    }

    // Both lists have to be empty: a download still waiting its turn is in the first one only.
    static bool downloadsSettled() {
        return FileDownloader::_PendingDownloaders.empty() && FileDownloader::_ActiveDownloaders.empty();
    }

    // Serves a real, usable word list, so that the hostile document is the only bad file a start
    // meets. The list is built on disk, packed into memory and removed again, leaving no trace in
    // the writable folder.
    void serveWordList() {
        const std::string path = writable.path() + "built.db";
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
        gameserver::StaticFile list;
        list.body = wordlist::GzipFile(path);
        std::remove(path.c_str());
        host.Put("special_wordlist_en_us.db.gz", list);
    }

    // The feed functions are not members of the fixture, so they reach the bundle folder through
    // this.
    cctest::TempFolder& bundleFolder() { return bundle; }

    gameserver::StaticHost host;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<ScopedEnv> configUrl;
    int logins = 0;
};

// One reader under test: feed hands it the document and makes the checks itself, because each
// reader shows a refusal in its own way.
struct SourceCase {
    const char* name;
    std::function<void(DeepJsonTest& test, const std::string& hostile)> feed;
};

class DeepJsonSourceTest : public DeepJsonTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(DeepJsonSourceTest, TheDocumentIsRefusedAndTheGameGoesOn) {
    GetParam().feed(*this, HostileDocument());
}

void PreLoginAtEveryStart(DeepJsonTest& test, const std::string& hostile) {
    test.serveWordList();
    test.host.Put("json/pre_login_paid.json.gz", Gzipped(hostile));
    PreLoginListener listener;
    // The first start downloads the document; the second finds it current by its validator and reads
    // the copy on disk again.
    for (int start = 1; start <= 2; ++start) {
        if (start == 2) test.start();
        DictionaryManager::GetInstance()->Init();
        ConfigManager::GetInstance()->DownloadPreLoginJson();
        ASSERT_TRUE(cctest::pumpUntil([&] { return test.logins == start; })) << "start " << start;
        // The loaded event is sent even though the document was refused; it tells listeners that
        // the step is over, not that the contents were good.
        EXPECT_EQ(listener.loaded, start);
    }
    int bodies = 0;
    for (const auto& call : test.server->GetReceived()) {
        // Adds 1 for a GET of the document and 0 for other calls, so a check for changes made with
        // another method is not counted as a download.
        bodies += call.method == "GET" && call.target.find("pre_login") != std::string::npos;
    }
    EXPECT_EQ(bodies, 1) << "the second start reads the copy on disk";
    EXPECT_FALSE(ConfigManager::GetInstance()->HasFailed());
}

void EventsDocument(DeepJsonTest& test, const std::string& hostile) {
    test.host.Put("json/events.json.gz", Gzipped(hostile));
    // A marker set beforehand: if it is still there once the downloads settle, the document
    // changed nothing.
    constexpr int kNoEvent = -99;
    KDEventsManager::_KDEventID = kNoEvent;
    EventsJsonDownloader::DownloadJson();
    ASSERT_TRUE(cctest::pumpUntil(DeepJsonTest::downloadsSettled));
    EXPECT_EQ(KDEventsManager::_KDEventID, kNoEvent);
    KDEventsManager::Reset();
    // The parser is also called directly, because the download path does not hand its return value
    // to the test.
    EXPECT_FALSE(EventsJsonDownloader::ParseEventsJson());
}

// This document is served as plain text, without gzip, unlike the two above.
void ExperimentsDocument(DeepJsonTest& test, const std::string& hostile) {
    gameserver::StaticFile document;
    document.body = hostile;
    test.host.Put("experiments.json", document);
    ExperimentJsonDownloader::DownloadJson();
    ASSERT_TRUE(cctest::pumpUntil(DeepJsonTest::downloadsSettled));
    EXPECT_FALSE(ExperimentJsonDownloader::ParseExperimentsJson());
}

// The body is handed over with status 200, so the refusal can only come from the text. The manager
// is a singleton and is reset on both sides to keep the case apart from others.
void ExperimentsReply(DeepJsonTest&, const std::string& hostile) {
    auto* experiments = ExperimentManager::getInstance();
    experiments->Reset();
    std::vector<char> body(hostile.begin(), hostile.end());
    experiments->HandleWebResponse(nullptr, "", 200, &body, nullptr);
    EXPECT_FALSE(experiments->IsExperimentsLoaded());
    experiments->Reset();
}

// The text takes the place of the host's report. Exactly one failure must be posted: none would
// leave waiting sprites without an answer.
void HostSpriteReport(DeepJsonTest&, const std::string& hostile) {
    NotificationCounter failures(CCUISpriteAsync::kFileFailNotification);
    NotificationCounter ready(CCUISpriteAsync::kFileReadyNotification);
    CCUISpriteAsync::callback(hostile);
    EXPECT_EQ(failures.posts, 1);
    EXPECT_EQ(ready.posts, 0);
}

void ServerReply(DeepJsonTest&, const std::string& hostile) {
    RequestRecorder recorder;
    auto* request = new cocos2d::network::HttpRequest();
    auto* response = new cocos2d::network::HttpResponse(request);
    // The response holds its own reference to the request, so this leaves it the only owner, and
    // releasing the response later frees both.
    request->release();
    std::vector<char> body(hostile.begin(), hostile.end());
    response->setResponseData(&body);
    // Transport and status both report success, leaving the body as the only thing wrong.
    response->setSucceed(true);
    (new ReplyOp(&recorder))->HandleWebResponse(nullptr, "", 200, response->getResponseData(), response);
    response->release();
    // The caller must hear back exactly once even when the reply cannot be read.
    EXPECT_EQ(recorder.seen.calls, 1);
    EXPECT_EQ(recorder.seen.result, 4) << "a reply that is no JSON object";
}

// English is read first so there is something to lose: the German file fails, and "lang" must
// still give the English text instead of an emptied table.
void StringsFile(DeepJsonTest& test, const std::string& hostile) {
    test.bundleFolder().write("translation/en_US/strings.json", R"({"lang": "english"})");
    test.bundleFolder().write("translation/de_DE/strings.json", hostile);
    auto* strings = LocalizationManager::GetInstance();
    strings->LoadLanguage("en_us");
    strings->LoadLanguage("de_de");
    EXPECT_EQ(strings->GetLanguageString("lang"), "english") << "the texts read before stay";
    StringTable table;
    EXPECT_FALSE(table.LoadJsonString(hostile));
    // The string table belongs to a singleton, so the text is cleared before other tests look at
    // it.
    strings->GetStringTable().Clear();
}

// No server takes part here: the document is put straight into the downloads folder and then read
// by its bare file name, which the reader looks up in that folder.
void DownloadedJson(DeepJsonTest&, const std::string& hostile) {
    std::filesystem::create_directories(DownloadedFile::GetDownloadsPath());
    ASSERT_TRUE(DownloadedFile::ReplaceFile(DownloadedFile::GetDownloadsPath() + "any.json", hostile));
    rapidjson::Document document;
    EXPECT_FALSE(DownloadedFile::ReadJsonObject("any.json", document));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, DeepJsonSourceTest,
                         ::testing::Values(SourceCase{"PreLoginDocumentAtEveryStart", PreLoginAtEveryStart},
                                           SourceCase{"EventsDocument", EventsDocument},
                                           SourceCase{"ExperimentsDocument", ExperimentsDocument},
                                           SourceCase{"ExperimentsReply", ExperimentsReply},
                                           SourceCase{"HostSpriteReport", HostSpriteReport},
                                           SourceCase{"ServerReply", ServerReply},
                                           SourceCase{"StringsFile", StringsFile},
                                           SourceCase{"DownloadedJson", DownloadedJson}),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
