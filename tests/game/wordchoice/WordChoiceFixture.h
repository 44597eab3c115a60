/*
 * SetUp builds a whole game session for each test and TearDown takes it apart, because much of the
 * state sits in singletons, static hooks and settings shared by the process. The server starts and
 * an account is created through the client's own calls; then the word list, model and match are
 * registered, and the screen stack and controller come last. Tests call enterWordChoice, act by
 * tapping at computed points and stepping frames, and compare the model, the menu and the server's
 * database. After an action that calls the server, settle has to run before the records are read.
 */
#pragma once

// The word choice in a running 480 x 320 scene over the bundle's art: a player logged in to a loopback
// game server whose records the test reads and writes, the game's English word list, a match at a
// known move, the screen stack, and state 10's controller installed. The offers' clock-seeded draws
// are fixed: the clock stands at kSecond until a test moves it. Time moves only by scripted frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "LazyRequest.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "Storage.h"
#include "StoreFixture.h"
#include "WebRequest.h"
#include "WordChoiceLinks.h"
#include "WordListBuilder.h"
#include "WordSelectMenu.h"
#include "WordSelectMenuPopup.h"
#include "WordSelectNewController.h"
#include "WordSelectNewScreen.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "RequestRecorder.h"
#include "base/NotificationCenter.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/FileUtils.h"
#include "game/FreshScreenStack.h"
#include "support/SheetImageCache.h"
#include "support/TempFolder.h"

namespace wordchoicetest {

// Counts the posts of one notification name.
class PostCounter : public cocos2d::Ref {
public:
    // The null sender makes the observer match posts from any sender.
    explicit PostCounter(std::string name) : m_name(std::move(name)) {
        cocos2d::__NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(PostCounter::on), m_name,
                                                                  nullptr);
    }
    // The notification center holds a bare pointer to its observer. A counter that lives on a
    // test's stack must take itself off, or the next post would call a dead object.
    ~PostCounter() override { cocos2d::__NotificationCenter::getInstance()->removeObserver(this, m_name); }
    void on(cocos2d::Ref*) { ++count; }
    int count = 0;

private:
    // Kept because removal needs the same name that the registration used.
    std::string m_name;
};

class WordChoiceTest : public BundleUIFixture {
public:
    // As long as a test leaves the clock alone, draws seeded from it get the same second.
    static constexpr long long kSecond = 1700000000;
    static constexpr const char* kMatchId = "match-42";

    void SetUp() override {
        BundleUIFixture::SetUp();
        // Both sheets are in the frame cache before a menu is built; the tests also look frames up
        // there by name to compare them with sprites.
        for (const char* sheet : {"SpriteSheets/768x1024/Graphic.plist", "BGAtlas.plist"}) {
            cctest::SheetImageCache::addSpriteFramesWithFile(sheet);
        }
        startServer();
        auto* files = cocos2d::FileUtils::getInstance();
        // Saved so that TearDown can put it back. From the next line on, the game writes into the
        // test's own temporary folder.
        _writable = files->getWritablePath();
        files->setWritablePath(_folder.path() + "/");
        files->createDirectory(_folder.path() + "/downloads");
        std::string error;
        // The word database is written before WordListModel is initialised for the same language
        // further down.
        ASSERT_TRUE(wordlist::BuildWordList(_folder.path() + "/downloads/special_wordlist_en_us.db", "en_us", error))
            << error;
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        // The hook captures this fixture, so TearDown has to clear it before the object goes.
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        // Reads the member at call time, so "clock += 1" in a test changes the second that the
        // next draw sees.
        WordOfferRandom::GetLinks().clock = [this] { return clock; };

        auto* registry = Model::sharedModel();
        registry->clearInstanceMap();
        model = static_cast<GameboardModel*>(GameboardModel::create());
        registry->add(Model::GAMEBOARD, model);
        words = new WordListModel();
        ASSERT_TRUE(words->init("en_us"));
        registry->add(Model::WORD_LIST, words);
        match = MatchData::create();
        // The id feeds getUniqueValueForMatch, which is one half of the offer's seed, so a fixed
        // id keeps offers repeatable.
        match->matchId = kMatchId;
        match->moveCount = 4;
        registry->add(Model::MATCH_DATA, match);

        gametest::UseFreshScreenStack(scene());
        // The unary plus turns the captureless lambda into a plain function pointer, and the
        // written return type makes it yield AbstractScreen* instead of the derived type.
        ScreenManager::sharedManager()->registerScreen(
            ScreenID::WORD_SELECT_NEW, +[]() -> AbstractScreen* { return WordSelectNewScreen::create(); });
        controller = WordSelectNewController::create();
        // Ties the controller to the state; enterWordChoice then only has to set that state on the
        // model.
        model->setController(GameboardModel::STATE_WORD_SELECT, controller);
        CurrencyManager::GetInstance()->setCoinCount(0);
        CurrencyManager::GetInstance()->Reset();
        XTracker::GetTracker()->ClearLoggedCounts();
        ErrorPopup::ResetQueue();
    }

    void TearDown() override {
        // Comes first, while the server still runs and the objects that callbacks use still exist.
        // EXPECT rather than ASSERT lets the rest of the cleanup run after a timeout.
        EXPECT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        // The model leaves the word choice before the scene's nodes are removed under it.
        model->setState(GameboardModel::STATE_NONE, false, false);
        scene()->removeAllChildren();
        Spinner::DestroyInstance();
        ErrorPopup::ResetQueue();
        ScreenManager* screens = ScreenManager::sharedManager();
        screens->setNavController(nullptr);
        screens->clearScreen();
        Model::sharedModel()->clearInstanceMap();
        // Assigning a fresh value resets every link at once, so a test may replace any of them
        // without restoring it.
        WordChoiceLinks::Get() = WordChoiceLinks();
        WordOfferRandom::GetLinks() = WordOfferRandom::Links();
        SoundManager::SetPlayHook(nullptr);
        CurrencyManager::GetInstance()->setCoinCount(0);
        CurrencyManager::GetInstance()->Reset();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameSettings::SetSessionID("");
        GameSettings::SetMobileUserID(0);
        GameSettings::SetNewWordThreshold(0);
        cocos2d::FileUtils::getInstance()->setWritablePath(_writable);
        _server->Stop();
        BundleUIFixture::TearDown();
    }

    void startServer() {
        gameserver::Options options;
        // A database file lets serverCoins, giveCoins and the other helpers open the same path
        // with their own Storage while the server runs.
        options.databasePath = _folder.path() + "/server.db3";
        // The server has a fixed clock of its own, so moving the fixture's clock does not move the
        // server's time.
        options.clock = [] { return 2000000000LL; };
        _server = std::make_unique<gameserver::GameServer>(options);
        _server->RecordRequests();
        ASSERT_GT(_server->Start(), 0);
        // Both variables point at the address the server has after Start. They are held as members
        // so that they outlast this function.
        _mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", _server->BaseURL().c_str());
        _dataUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", _server->BaseURL().c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        gametest::RequestRecorder created;
        // Only result 1 fills in the session and the user id. After any other answer userId stays
        // 0 and the ASSERT_NE below fails.
        created.onCallback = [this](YondelServerOp* op) {
            if (op->result != 1) return;
            GameSettings::SetSessionID(op->reply["session_id"].GetString());
            userId = op->reply["user_id"].GetInt64();
        };
        // The recorder lives on this function's stack, so the pump waits for its callback before
        // the function goes on.
        YondelServer::CreateEmailAccount("words@example.test", &created, nullptr);
        ASSERT_TRUE(cctest::pumpUntil([&] { return created.seen.calls > 0; }));
        ASSERT_NE(userId, 0);
        GameSettings::SetMobileUserID(static_cast<unsigned long long>(userId));
        // Drops the requests of the account's creation, so that they do not turn up in a test's
        // received().
        _server->ClearReceived();
    }

    // --- The server's records ---
    long long serverCoins() {
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        const long long coins = storage.Coins(userId);
        storage.FinishCall();
        return coins;
    }
    long long serverBombs() {
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        long long bombs = 0;
        // Sums every item the user holds, whatever its id, while giveBombs adds only item 1.
        for (const auto& item : storage.InventoryOf(userId)) bombs += item.quantity;
        storage.FinishCall();
        return bombs;
    }
    // The player holds the coins on the server and in the currency manager, as after a login.
    void giveCoins(long long coins) {
        gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
        storage.SetCoins(userId, coins);
        storage.FinishCall();
        CurrencyManager::GetInstance()->initCoins(static_cast<int>(coins));
    }
    void giveBombs(long long bombs) {
        {
            // The inner block destroys this Storage before the refresh below asks the server for
            // the inventory.
            gameserver::Storage storage(_folder.path() + "/server.db3", 5000);
            storage.AddItems(userId, 1, bombs);
            storage.FinishCall();
        }
        CurrencyManager::GetInstance()->RefreshInventory();
        settle();
    }
    // The requests the server received whose path holds the text.
    std::vector<gameserver::Received> received(const std::string& path) {
        std::vector<gameserver::Received> found;
        for (const auto& request : _server->GetReceived()) {
            // A substring match, so callers can leave out the start of the target and its query.
            if (request.target.find(path) != std::string::npos) found.push_back(request);
        }
        return found;
    }
    // Until no call is out and no economy call waits to go again.
    void settle() {
        // Both checks are needed: a spend that was answered with an error would look finished in
        // the gap before it is sent again.
        ASSERT_TRUE(cctest::pumpUntil(
            [] { return !WebRequest::anyPendingRequests() && !CurrencyManager::GetInstance()->HasCallsOut(); }));
    }

    // --- The word choice ---
    void enterWordChoice() {
        model->setState(GameboardModel::STATE_WORD_SELECT, true, true);
        // Twelve frames of 1/60 s give the screen 0.2 s of scene time to appear before a test
        // reads the menu.
        frames(12);
    }
    WordSelectNewScreen* screen() const { return controller->getScreen(); }
    // Null while the controller has no screen. shownWords then gives an empty list, but the row
    // and button helpers need a menu.
    WordSelectMenu* menu() const { return screen() ? screen()->getWordMenu() : nullptr; }
    // The words of the shown menu, top row first.
    std::vector<std::string> shownWords() const {
        std::vector<std::string> shown;
        if (menu() == nullptr) return shown;
        for (const auto& [tag, word] : menu()->getRows()) shown.push_back(word.word);
        return shown;
    }
    // Works out what a seed should show without the screen: it draws from the word list and sorts
    // by coin value as the menu does. Tests compare the result with shownWords.
    std::vector<std::string> offerOf(uint32_t seed) {
        std::vector<WordListItem> offer = words->getWordsForUser(seed, 2, false);
        // Stable, so words of equal value stay in the order the word list gave them.
        std::stable_sort(offer.begin(), offer.end(), [](const WordListItem& a, const WordListItem& b) {
            return WordSelectMenu::CoinValue(a) < WordSelectMenu::CoinValue(b);
        });
        std::vector<std::string> shown;
        for (const auto& word : offer) shown.push_back(word.word);
        return shown;
    }

    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) stepFrame(dt);
    }
    void tapAt(const cocos2d::Vec2& p) { tap(p.x, p.y); }
    // Converts the middle of the node's own box, so anchor, position and parents' transforms are
    // accounted for. A 100 x 40 node starts from its local point (50, 20).
    static cocos2d::Vec2 centre(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::Vec2(s.width / 2, s.height / 2));
    }
    // The window point of a row's middle.
    cocos2d::Vec2 rowCentre(int tag) { return centre(menu()->getPopupBuilder()->GetRowSprite(tag)); }
    cocos2d::Node* refreshButton() {
        // The button is a child of the node that holds the first row sprite, hence the step up to
        // the parent.
        cocos2d::Node* header = menu()->getPopupBuilder()->GetRowSprites().at(0)->getParent();
        return header->getChildByTag(WordSelectMenuPopup::kRefreshTag);
    }
    bool spinnerShown() {
        cocos2d::Node* spinner = scene()->getChildByTag(Spinner::kTag);
        // A spinner that is still in the scene but hidden counts as not shown.
        return spinner != nullptr && spinner->isVisible();
    }

    GameboardModel* model = nullptr;
    WordListModel* words = nullptr;
    MatchData* match = nullptr;
    WordSelectNewController* controller = nullptr;
    // Zero means that no account has been created yet.
    long long userId = 0;
    long long clock = kSecond;
    // Filled by the play hook in the order the tracks are asked for.
    std::vector<SoundTrack> sounds;
    // Members are destroyed in reverse order, so _folder goes before this object. The explicit
    // Stop in TearDown comes before both.
    std::unique_ptr<gameserver::GameServer> _server;
    cctest::TempFolder _folder;

private:
    std::unique_ptr<gametest::ScopedEnv> _mainUrl;
    std::unique_ptr<gametest::ScopedEnv> _dataUrl;
    std::string _writable;
};

}  // namespace wordchoicetest
