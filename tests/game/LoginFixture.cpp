#include "LoginFixture.h"
#include "support/SheetImageCache.h"
#include "support/PatientClient.h"
#include "support/WaitBudget.h"

#include <httplib.h>

#include <chrono>
#include <thread>
#undef DELETE
#include <rapidjson/document.h>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/ScreenCapture.h"
#include "CommandManager.h"
#include "ConfigDocuments.h"
#include "ConfigManager.h"
#include "CurrencyManager.h"
#include "DictionaryManager.h"
#include "EconomyOutbox.h"
#include "EmailAccount.h"
#include "ExperimentManager.h"
#include "FacebookAccount.h"
#include "FileDownloader.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "KDDictionary.h"
#include "LazyRequest.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "NetworkInfo.h"
#include "RevisionedSaver.h"
#include "Secrets.h"
#include "ServerBlobCache.h"
#include "Spinner.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "network/HttpClient.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/FreshScreenStack.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/controller/LoginController.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/LoginScene.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/linux/FileUtilsLinux.h"

namespace gametest {

namespace {

// A screen with nothing on it: what the stack shows before the login decides.
class BlankScreen : public AbstractScreen {
public:
    static AbstractScreen* create() {
        auto* screen = new BlankScreen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    void backButtonHandler(cocos2d::Ref*) override {}
};

// The main state's controller, as far as the login needs it: it shows the main screen.
class MainStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ScreenManager::sharedManager()->setScreen(ScreenID::MAIN, animate);
    }
};

ScreenManager* Screens() {
    return ScreenManager::sharedManager();
}

cocos2d::Label* FindLabel(cocos2d::Node* root, const std::string& text) {
    if (auto* label = dynamic_cast<cocos2d::Label*>(root); label != nullptr && label->getString() == text)
        return label;
    for (cocos2d::Node* child : root->getChildren()) {
        if (cocos2d::Label* found = FindLabel(child, text)) return found;
    }
    return nullptr;
}

}  // namespace

void LoginFixture::SetUp() {
    BundleUIFixture::SetUp();
    // The account popups' edit fields are framed by a picture of this sheet, as in the game.
    cctest::SheetImageCache::addSpriteFramesWithFile("SpriteSheets/768x1024/Graphic.plist");
    savedWritablePath = cocos2d::FileUtils::getInstance()->getWritablePath();
    static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
        ->setWritablePath(writable.path());
    GameSettings::Shutdown();
    GameSettings::Init();
    GameSettings::SetSelectedLocale("en_us");
    LocalizationManager::GetInstance()->LoadLanguage("en_us");
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);

    options.databasePath = serverFolder.path() + "/server.db3";
    options.clock = [] { return kServerNow; };
    Configure(options);
    server = std::make_unique<gameserver::GameServer>(options);
    server->RecordRequests();
    port = server->Start();
    ASSERT_GT(port, 0);
    env.push_back(std::make_unique<ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str()));
    env.push_back(std::make_unique<ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", server->BaseURL().c_str()));
    env.push_back(std::make_unique<ScopedEnv>("CC_CONFIG_URL",
                                              (server->BaseURL() + gameserver::kStaticBasePath).c_str()));

    YondelServer::Init();
    YondelServer::SetAppName("vellorymobile");
    YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
    YondelServer::SetDeviceID("iPhone9,1");
    YondelServer::SetClock([] { return kServerNow; });
    YondelServer::SetServerTime(static_cast<int>(kServerNow));
    ServerBlobCache::Close();
    ServerBlobCache::GetInstance()->Open();
    FileDownloader::Init();
    Spinner::PlugIntoDictionaryManager();
    LoginManager::PlugIntoServerCalls();
    LoginManager::GetInstance()->Init();
    EmailAccount::GetInstance()->Init();
    FacebookAccount::GetInstance()->Init();

    Model::sharedModel()->clearInstanceMap();
    Model::sharedModel()->add(Model::GAMEBOARD, static_cast<GameboardModel*>(GameboardModel::create()));
    Board()->setController(GameboardModel::STATE_LOGIN, LoginController::create());
    Board()->setController(GameboardModel::STATE_MAIN, new MainStandIn());
    ScreenManager* screens = UseFreshScreenStack(scene());
    screens->registerScreen(ScreenID::LOGIN, &LoginScene::createScreen);
    screens->registerScreen(ScreenID::MAIN, &BlankScreen::create);
    screens->setScreen(ScreenID::MAIN, false);
    PumpFrames(2);
}

void LoginFixture::TearDown() {
    EXPECT_TRUE(AwaitIdle());
    // A slide left running would hold every later screen request of the process.
    EXPECT_TRUE(PumpUntil(
        [] { return !Screens()->getNavController()->isBusy() && Screens()->pendingRequestCount() == 0; }));
    // A picture or other plain download still under way keeps what asked for it (a row, a sprite and
    // their texts) alive until its reply is handed over; handed over here, it never lands in a later
    // test's frames, nor keeps that test's font atlases from starting empty.
    EXPECT_TRUE(PumpUntil([] { return !cocos2d::network::HttpClient::getInstance()->hasRequestsOut(); }));
    PumpFrames(1);
    ResetGameState();
    server->Stop();
    env.clear();
    YondelServer::SetClock(nullptr);
    static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
        ->setWritablePath(savedWritablePath);
    BundleUIFixture::TearDown();
}

LoginFixture::Account LoginFixture::MakeAccount(const std::string& email) {
    httplib::Client client("127.0.0.1", port);
    cctest::makePatient(client);
    const std::string signature =
        gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
    const std::string target =
        "/mobile_controller/create_email_login?app_name=vellorymobile&device_id=iPhone9%2C1"
        "&signature=" +
        signature + "&sku=paid&v=1&email_address=" + email;
    const auto reply = cctest::retried([&] { return client.Get(target.c_str()); });
    Account account;
    account.email = email;
    rapidjson::Document document;
    document.Parse(reply ? reply->body.c_str() : "null");
    EXPECT_TRUE(document.IsObject() && document.HasMember("password")) << (reply ? reply->body : "no reply");
    if (!document.IsObject() || !document.HasMember("password")) return account;
    account.password = document["password"].GetString();
    account.userId = document["user_id"].GetUint64();
    account.session = document["session_id"].GetString();
    return account;
}

bool LoginFixture::CreateBlobAs(const Account& account, const std::string& key, const std::string& data) {
    httplib::Client client("127.0.0.1", port);
    cctest::makePatient(client);
    const std::string target = "/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&key=" +
                               httplib::detail::encode_query_param(key) + "&session_id=" + account.session;
    const auto reply = cctest::retried([&] { return client.Post(target.c_str(), data, "application/octet-stream"); });
    return reply && reply->status == 200 && !reply->has_header("error_code");
}

void LoginFixture::StoreAccount(const Account& account) {
    GameSettings::SetEmailLogin(account.email);
    GameSettings::SetEmailLoginPassword(account.password);
    GameSettings::SetMobileUserID(account.userId);
}

void LoginFixture::ColdStart() {
    Board()->setState(GameboardModel::STATE_LOGIN, false, false);
    LoginManager::GetInstance()->Start();
}

bool LoginFixture::RequestsUnderWay() {
    // Calls to the game server and the tracking service, the files and pictures fetched beside them, and
    // a screenshot being saved (a sent drawing goes out once its picture is on disk).
    return WebRequest::anyPendingRequests() || cocos2d::network::HttpClient::getInstance()->hasRequestsOut() ||
           !FileDownloader::_ActiveDownloaders.empty() || ImageCache::GetInstance()->GetDownloadsInFlight() > 0 ||
           cocos2d::utils::isScreenCaptureBeingSaved();
}

void LoginFixture::AnswerRequests() {
    // The bound only keeps a request that never ends from hanging the program: a loaded machine answers
    // late, and a frame run before the answer would show another state than the same frame run after it.
    // Polled often: a loopback reply takes a fraction of a millisecond, and every wait of the run adds up.
    const auto deadline = std::chrono::steady_clock::now() + cctest::kWaitBudget;
    while (RequestsUnderWay() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Only the handlers posted from the network thread run: no time passes.
        director()->getScheduler()->update(0);
    }
}

bool LoginFixture::PumpUntil(const std::function<bool()>& done, int maxFrames) {
    const auto check = [this, &done] {
        if (answerBeforeFrames) AnswerRequests();
        const std::string text = SpinnerShown() ? SpinnerText() : std::string();
        if (!text.empty() && (spinnerTexts.empty() || spinnerTexts.back() != text)) spinnerTexts.push_back(text);
        const GameboardModel::State state = Board()->getState();
        if (states.empty() || states.back() != state) states.push_back(state);
        return done();
    };
    cocos2d::Scheduler* scheduler = director()->getScheduler();
    const auto deadline = std::chrono::steady_clock::now() + cctest::kWaitBudget;
    for (int frame = 0; maxFrames == kUntilDone ? std::chrono::steady_clock::now() < deadline : frame < maxFrames;
         ++frame) {
        scheduler->update(1.0f / 60.0f);
        if (check()) return true;
        // A reply on its way gets up to 2 ms to come back before the next frame. The frame goes on as
        // soon as nothing is out on another thread, and at once with nothing under way: the frames of a
        // long wait (a login's, a settling screen's) would otherwise spend most of the run asleep.
        if (RequestsUnderWay()) AwaitOtherThreads(std::chrono::milliseconds(2));
    }
    return check();
}

void LoginFixture::AwaitOtherThreads(std::chrono::microseconds limit) {
    const auto onOtherThreads = [] {
        return cocos2d::network::HttpClient::getInstance()->hasRequestsOut() ||
               !FileDownloader::_ActiveDownloaders.empty() || cocos2d::utils::isScreenCaptureBeingSaved();
    };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (onOtherThreads() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void LoginFixture::PumpFrames(int frames) {
    if (frames > 0) PumpUntil([] { return false; }, frames);
}

bool LoginFixture::ReachesState(GameboardModel::State state, int maxFrames) {
    return PumpUntil([this, state] { return Board()->getState() == state; }, maxFrames);
}

bool LoginFixture::AwaitIdle() {
    PumpFrames(5);
    return PumpUntil([] {
        return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0 &&
               !RevisionedSaver::AnyRetryWaiting() && !EconomyOutbox::GetInstance()->IsBusy();
    });
}

GameboardModel* LoginFixture::Board() const {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

LoginScene* LoginFixture::ShownLoginScene() const {
    INavigationController* nav = Screens()->getNavController();
    return nav != nullptr ? dynamic_cast<LoginScene*>(nav->getCurrentNode()) : nullptr;
}

cocos2d::Node* LoginFixture::LoginPopup() const {
    return AccountPopups::OnRunningScene();
}

std::string LoginFixture::LoginPopupText() const {
    auto* popup = dynamic_cast<EmailLoginPopup*>(LoginPopup());
    return popup != nullptr ? popup->GetEditText(popup->GetEmailFieldTag()) : "";
}

bool LoginFixture::ShowsError(const std::string& key) const {
    for (cocos2d::Node* child : scene()->getChildren()) {
        if (dynamic_cast<ErrorPopup*>(child) != nullptr &&
            FindLabel(child, Text(key + ".message")) != nullptr) {
            return true;
        }
    }
    return false;
}

bool LoginFixture::SpinnerShown() const {
    Spinner* spinner = Spinner::GetInstance();
    return spinner->getParent() != nullptr && spinner->isVisible();
}

std::string LoginFixture::SpinnerText() const {
    return Spinner::GetInstance()->getMessageLabel()->getString();
}

std::string LoginFixture::Text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

int LoginFixture::Received(const std::string& path) {
    int count = 0;
    for (const auto& call : server->GetReceived()) count += call.target.find(path) != std::string::npos;
    return count;
}

std::string LoginFixture::ServerRecord(const std::string& key) {
    httplib::Client client("127.0.0.1", port);
    cctest::makePatient(client);
    const std::string target = "/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" +
                               httplib::detail::encode_query_param(key) +
                               "&session_id=" + GameSettings::GetSessionID();
    const auto reply = cctest::retried([&] { return client.Get(target.c_str()); });
    return reply && reply->has_header("blob-revision") ? reply->body : "";
}

void LoginFixture::RestartServer() {
    server->Stop();
    server.reset();
    server = std::make_unique<gameserver::GameServer>(options);
    server->RecordRequests();
    ASSERT_EQ(server->Start("127.0.0.1", port), port);
}

int LoginFixture::LoggedCount(const std::string& counter, const std::string& kingdom,
                              const std::string& phylum) const {
    int count = 0;
    for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
        count +=
            call.counter == counter && call.kingdom == kingdom && (phylum.empty() || call.phylum == phylum);
    }
    return count;
}

}  // namespace gametest
