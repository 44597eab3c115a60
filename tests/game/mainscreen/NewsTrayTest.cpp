// The news tray on the real main screen with the pre-login configuration the loopback server serves
// and pictures from its static host: which news it chooses, when it opens and closes by itself, what a
// tap on it does, and pictures that fail.

#include <httplib.h>
#undef DELETE

#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "ConfigDocuments.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "NewsTrayContainer.h"
#include "NewsTrayContent.h"
#include "RatingPromptMenu.h"
#include "StaticHost.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/ui/CustomButton.h"
#include "platform/Application.h"
#include "support/ImageFixtures.h"

namespace gametest {
namespace {

// The application of a test: it opens no web page but notes its address.
class TrayTestApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

std::string TrayBanner(int width, int height) {
    cctest::PngSpec png;
    png.width = width;
    png.height = height;
    png.colorType = 0;  // grey
    png.rows.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0x80);
    return cctest::toString(cctest::encodePng(png));
}

class NewsTrayTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        const std::string banner = TrayBanner(480, 90);
        host.Put("tray/banner.png", Png(banner));
        host.Put("tray/campaign.png", Png(banner));
        host.Put("tray/cut.png", Png(banner.substr(0, banner.size() / 2)));
        host.Put("tray/huge.png", Png(TrayBanner(20000, 1)));
    }

    static gameserver::StaticFile Png(const std::string& body) {
        gameserver::StaticFile file;
        file.body = body;
        file.contentType = "image/png";
        return file;
    }
    // The server again with the tray settings as the configuration's "notifications" object.
    void Serve(const std::string& notifications) {
        options.notificationsJson = "{" + notifications + "}";
        server->Stop();
        server.reset();
        server = std::make_unique<gameserver::GameServer>(options);
        server->RecordRequests();
        gameserver::AddExperimentCalls(*server, experiments);
        gameserver::AddStaticCalls(*server, host);
        ASSERT_EQ(server->Start("127.0.0.1", port), port);
    }
    std::string Url(const std::string& name) const { return server->BaseURL() + "static/" + name; }
    std::string DefaultContent(const std::string& image, const std::string& click, bool autopop = false,
                               int autoCloseMs = 0) const {
        return "\"newstab_default_data\":{\"newstab_default_image\":\"" + Url(image) +
               "\",\"newstab_default_click\":\"" + click +
               "\",\"newstab_default_autopop_enabled\":" + (autopop ? "true" : "false") +
               ",\"newstab_default_autoclose_time\":" + std::to_string(autoCloseMs) + "}";
    }

    static NewsTrayContainer* Tray() { return NewsTrayContainer::GetInstance(); }
    // The downloaded picture is in the tray.
    bool PictureShown() {
        return PumpUntil([] {
            NewsTrayContent* content = Tray()->getContent();
            return content != nullptr && content->getImage()->getTexture() != nullptr &&
                   content->getImage()->getContentSize().width == 480 && Tray()->isVisible();
        });
    }
    int ImageRequests(const std::string& name) {
        int count = 0;
        for (const auto& received : server->GetReceived())
            count += received.target.find("static/" + name) != std::string::npos ? 1 : 0;
        return count;
    }
    int TrayCounts(const std::string& phylum) const {
        int count = 0;
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts())
            count +=
                call.counter == "newstray" && call.kingdom == "game_actions" && call.phylum == phylum ? 1 : 0;
        return count;
    }
    void OpenAndSettle() {
        Main()->OpenNewsTray();
        PumpFrames(20);
    }
    // Scheduler time in steps of a twentieth of a second.
    static void Seconds(float seconds) {
        for (int step = 0; step < static_cast<int>(seconds * 20 + 0.5f); ++step) Tick(0.05f);
    }

    gameserver::StaticHost host;
    TrayTestApplication application;
};

struct CommandCase {
    const char* name;
    const char* command;
    GameboardModel::State state;
    const char* counted;
    // The loopback server runs its event, which the new player gets at once.
    bool event = true;
    bool ratingCard = false;
};

// The rating card over the running scene, shown whole once its zoom has run.
bool RatingCardShown() {
    for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
        auto* card = dynamic_cast<RatingPromptMenu*>(child);
        if (card == nullptr || !card->IsVisible()) continue;
        const cocos2d::Node* popup = card->getChildByName(RatingPromptMenu::kPopupName);
        return popup != nullptr && popup->getScale() == 1.0f;
    }
    return false;
}

class TrayCommandTest : public NewsTrayTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TrayCommandTest, ATapOnTheOpenTrayClosesItAndRunsItsCommandOnce) {
    const CommandCase& c = GetParam();
    if (!c.event) options.eventsJson = gameserver::kNoEventsDocument;
    Serve(DefaultContent("tray/banner.png", c.command));
    LogIn();
    ASSERT_TRUE(PictureShown());
    OpenAndSettle();
    ASSERT_TRUE(Main()->isNewsTrayOpen());
    XTracker::GetTracker()->ClearLoggedCounts();
    sounds.clear();
    Tap(CentreOf(Tray()->getContent()->getImage()).x, CentreOf(Tray()->getContent()->getImage()).y);
    PumpFrames(20);
    EXPECT_FALSE(Main() != nullptr && Main()->isNewsTrayOpen());
    EXPECT_EQ(TrayCounts(c.counted), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundTrackButtonReleased), 1);
    EXPECT_EQ(Board()->getState(), c.state);
    EXPECT_EQ(RatingCardShown(), c.ratingCard);
    EXPECT_TRUE(application.getRecordedURLs().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TrayCommandTest,
    ::testing::Values(
        CommandCase{"Locale", "open_locale", GameboardModel::STATE_LANGUAGE_SELECTION, "open_locale"},
        CommandCase{"NoAds", "open_turn_off_ads_mfs", GameboardModel::STATE_NO_ADS, "open_turn_off_ads_mfs"},
        CommandCase{"ChallengeWithEvent", "open_challenge", GameboardModel::STATE_CHALLENGE_DASHBOARD,
                    "open_challenge"},
        CommandCase{"ChallengeWithoutEvent", "open_challenge", GameboardModel::STATE_MAIN, "open_challenge",
                    false},
        CommandCase{"Empty", "", GameboardModel::STATE_MAIN, "no_action"},
        CommandCase{"News", "open_newds", GameboardModel::STATE_MAIN, "open_newds"},
        CommandCase{"Unknown", "zzz", GameboardModel::STATE_MAIN, "zzz"},
        CommandCase{"Rating", "open_rating", GameboardModel::STATE_MAIN, "open_rating", true, true}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    const char* address;
    bool opened;
};

class TrayLinkTest : public NewsTrayTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(TrayLinkTest, TheCampaignLinkOpensOnlyAWebAddressAndRunsNoCommand) {
    const LinkCase& c = GetParam();
    Serve("\"newstab_campaign_data\":{\"newstab_campaign_image\":\"" + Url("tray/campaign.png") +
          "\",\"newstab_campaign_click\":\"open_locale\",\"newstab_campaign_frequency_count\":2,"
          "\"newstab_campaign_enabled\":true,\"newstab_campaign_url_text\":\"Read more\","
          "\"newstab_campaign_url_link\":\"" +
          std::string(c.address) + "\"}");
    LogIn();
    ASSERT_TRUE(PictureShown());
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentCampaign);
    cocos2d::Label* link = Tray()->getContent()->getLinkLabel();
    ASSERT_NE(link, nullptr);
    OpenAndSettle();
    XTracker::GetTracker()->ClearLoggedCounts();
    Tap(CentreOf(link).x, CentreOf(link).y);
    PumpFrames(20);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_EQ(TrayCounts("url"), 1);
    EXPECT_EQ(TrayCounts("open_locale"), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    const std::vector<std::string> expected =
        c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{};
    EXPECT_EQ(application.getRecordedURLs(), expected);
}

INSTANTIATE_TEST_SUITE_P(Links, TrayLinkTest,
                         ::testing::Values(LinkCase{"Http", "http://news.example.test/spring", true},
                                           LinkCase{"Https", "https://news.example.test/spring", true},
                                           LinkCase{"Script", "javascript:alert(1)", false},
                                           LinkCase{"File", "file:///etc/passwd", false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NewsTrayTest, WhileClosedTheTrayTakesNoTouchAndWhileOpenItsButtonStillCloses) {
    Serve(DefaultContent("tray/banner.png", "open_locale"));
    LogIn();
    ASSERT_TRUE(PictureShown());
    XTracker::GetTracker()->ClearLoggedCounts();
    Tap(CentreOf(Tray()->getContent()->getImage()).x, CentreOf(Tray()->getContent()->getImage()).y);
    EXPECT_EQ(TrayCounts("open_locale"), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    OpenAndSettle();
    Tap(CentreOf(Main()->getNewsButton()).x, CentreOf(Main()->getNewsButton()).y);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_EQ(TrayCounts("open_locale"), 0);
}

struct BadPictureCase {
    const char* name;
    const char* file;
};

class TrayPictureTest : public NewsTrayTest, public ::testing::WithParamInterface<BadPictureCase> {};

TEST_P(TrayPictureTest, AFailedPictureHidesTheTrayAndIsFetchedAgainAtTheNextShowing) {
    Serve(DefaultContent(GetParam().file, "open_locale"));
    LogIn();
    ASSERT_TRUE(PumpUntil([this] { return ImageRequests(GetParam().file) == 1; }));
    PumpFrames(10);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(Tray()->isVisible());
    EXPECT_FALSE(Main()->getNewsButton()->isVisible());
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(PumpUntil([this] { return ImageRequests(GetParam().file) == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Pictures, TrayPictureTest,
                         ::testing::Values(BadPictureCase{"Missing", "tray/none.png"},
                                           BadPictureCase{"Cut", "tray/cut.png"},
                                           BadPictureCase{"Oversized", "tray/huge.png"}),
                         [](const ::testing::TestParamInfo<BadPictureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NewsTrayTest, TheDefaultNewsOpensItselfOncePerResetAndClosesAfterItsTime) {
    Serve("\"newstab_default_open\":1," + DefaultContent("tray/banner.png", "open_locale", true, 3000));
    LogIn();
    ASSERT_TRUE(PictureShown());
    ASSERT_TRUE(PumpUntil([this] { return Main()->isNewsTrayOpen(); }));
    // The login's frames ran on: the close comes the planned three seconds after the opening.
    auto* close =
        dynamic_cast<cocos2d::ActionInterval*>(Tray()->getActionByTag(NewsTrayContainer::kAutoCloseTag));
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->getDuration(), 3.0f);
    Seconds(close->getDuration() - close->getElapsed() - 0.2f);
    EXPECT_TRUE(Main()->isNewsTrayOpen());
    Seconds(0.4f);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    Seconds(1);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
}

TEST_F(NewsTrayTest, AnAutomaticCloseLeavesALaterOpeningByThePlayerOpen) {
    Serve("\"newstab_default_open\":true," + DefaultContent("tray/banner.png", "open_locale", true, 3000));
    LogIn();
    ASSERT_TRUE(PictureShown());
    ASSERT_TRUE(PumpUntil([this] { return Main()->isNewsTrayOpen(); }));
    Seconds(1);
    Main()->CloseNewsTray();
    Seconds(1);
    Main()->OpenNewsTray();
    Seconds(1.5f);
    EXPECT_TRUE(Main()->isNewsTrayOpen());
}

TEST_F(NewsTrayTest, ACampaignIsChosenUntilOpenedTwiceAndOpensItselfOnlyBeforeItsFirstOpening) {
    Serve("\"newstab_default_open\":1," + DefaultContent("tray/banner.png", "open_locale", false, 5000) +
          ",\"newstab_campaign_data\":{\"newstab_campaign_image\":\"" + Url("tray/campaign.png") +
          "\",\"newstab_campaign_click\":\"open_locale\",\"newstab_campaign_frequency_count\":2,"
          "\"newstab_campaign_enabled\":true}");
    LogIn();
    ASSERT_TRUE(PictureShown());
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentCampaign);
    ASSERT_TRUE(PumpUntil([this] { return Main()->isNewsTrayOpen(); }));
    Main()->CloseNewsTray();
    PumpFrames(30);
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentCampaign);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    OpenAndSettle();
    Main()->CloseNewsTray();
    PumpFrames(30);
    ASSERT_TRUE(PumpUntil([] { return Tray()->getContentType() == NewsTrayContentDefault; }));
    ASSERT_TRUE(PictureShown());
    PumpFrames(10);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_EQ(ImageRequests("tray/campaign.png"), 1);
}

TEST_F(NewsTrayTest, TheFreeEditionsTurnOffAdsOfferIsChosenAndOpensItself) {
    ScopedEnv edition("CC_EDITION", "free");
    experiments.SetVariant("kd_turn_off_ads_master", "3");
    Serve("\"newstab_default_open\":1," + DefaultContent("tray/banner.png", "open_locale", false, 5000) +
          ",\"newstab_turn_off_ads_data\":{\"newstab_turn_off_ads_image\":\"" + Url("tray/campaign.png") +
          "\",\"newstab_turn_off_ads_click\":\"open_turn_off_ads_mfs\","
          "\"newstab_turn_off_ads_frequency_count\":1,\"newstab_turn_off_ads_enabled\":true}");
    LogIn();
    // The experiments arrive after the first choice: the offer comes with the next showing of the home
    // screen.
    Util::Init();
    GameSettings::SetAnonToken("anon-token");
    GameSettings::SetAnonTokenExpiry(static_cast<unsigned long long>(kServerNow + 3600));
    ExperimentManager::getInstance()->RPOXExperimentCall(0);
    ASSERT_TRUE(PumpUntil([] {
        return !ExperimentManager::getInstance()->IsRequestOutstanding() &&
               ExperimentManager::getInstance()->IsExperimentsLoaded();
    }));
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(PumpUntil([] { return Tray()->getContentType() == NewsTrayContentTurnOffAds; }));
    ASSERT_TRUE(PictureShown());
    EXPECT_TRUE(PumpUntil([this] { return Main()->isNewsTrayOpen(); }));
    EXPECT_EQ(Tray()->getContent()->getClickCommand(), "open_turn_off_ads_mfs");
}

}  // namespace
}  // namespace gametest
