// The news tray on the real main screen with the pre-login configuration the loopback server serves
// and pictures from its static host: which news it chooses, when it opens and closes by itself, what a
// tap on it does, and pictures that fail.

#include <httplib.h>
#undef DELETE

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "BlitzquizManager.h"
#include "ConfigDocuments.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "NativeShare.h"
#include "NewsTrayContainer.h"
#include "NewsTrayContent.h"
#include "RatingPromptMenu.h"
#include "SocialShareHelper.h"
#include "StaticHost.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/Application.h"
#include "renderer/Texture2D.h"
#include "support/ImageFixtures.h"

namespace gametest {
namespace {

// The application of a test: it opens no web page but notes its address.
class TrayTestApplication : public cocos2d::Application {
public:
    // The base class leaves these three pure virtual, so they need bodies. The tests use the
    // object for the web addresses it records.
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// One grey byte per pixel, so 480 by 90 takes 43200 bytes. The pixel test later looks for this
// same 0x80 on the screen.
std::string TrayBanner(int width, int height) {
    cctest::PngSpec png;
    png.width = width;
    png.height = height;
    png.colorType = 0;  // grey
    png.rows.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0x80);
    return cctest::toString(cctest::encodePng(png));
}

// Pictures the server answers only as the test lets each request go (or after half a minute, so that
// a failing test still ends).
class HeldPictures {
public:
    // Permits are counted, so a release may come before or after its request, and each lets one
    // request through. All waiters are woken because requests for different names share one
    // condition variable.
    void Release(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        ++permits[name];
        changed.notify_all();
    }
    // Unlike a permit this does not wear off: waiting requests and later ones all pass.
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(mutex);
        all = true;
        changed.notify_all();
    }
    // Runs on a server thread while the test releases from its own, hence the lock. After a
    // timeout or ReleaseAll there may be no permit to take, and the check keeps the count from
    // going below zero.
    void Await(const std::string& name) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return all || permits[name] > 0; });
        if (permits[name] > 0) --permits[name];
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, int> permits;
    bool all = false;
};

// Ties the tray to pictures the test controls: the static host holds the files, Serve builds a
// server that offers them, and the held path answers when the test allows it. A test first changes
// the options it needs, then calls Serve, then logs in, because the server is built from the
// options and the client gets its configuration from the server.
class NewsTrayTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        const std::string banner = TrayBanner(480, 90);
        host.Put("tray/banner.png", Png(banner));
        host.Put("tray/campaign.png", Png(banner));
        host.Put("tray/timed.png", Png(banner));
        host.Put("tray/narrow.png", Png(TrayBanner(kNarrowWidth, 90)));
        // The first half of a good file: it starts as a picture but its data breaks off, so
        // decoding has to fail.
        host.Put("tray/cut.png", Png(banner.substr(0, banner.size() / 2)));
        // Only one pixel high, so cheap to make and send, but 20000 wide. The picture test expects
        // the tray to refuse it.
        host.Put("tray/huge.png", Png(TrayBanner(20000, 1)));
    }
    void TearDown() override {
        // Done first, since a handler still waiting for its permit could hold up the server for as
        // long as half a minute.
        held.ReleaseAll();
        MainScreenFixture::TearDown();
    }

    // Differs from the 480 of the other good pictures, so the width alone tells a test that this
    // one is showing.
    static constexpr int kNarrowWidth = 400;

    static gameserver::StaticFile Png(const std::string& body) {
        gameserver::StaticFile file;
        file.body = body;
        file.contentType = "image/png";
        return file;
    }
    // The server again with the tray settings as the configuration's "notifications" object.
    void Serve(const std::string& notifications) {
        // The braces are added here, so callers pass bare members. Anything else a test sets in
        // the options must be there before this call.
        options.notificationsJson = "{" + notifications + "}";
        server->Stop();
        server.reset();
        server = std::make_unique<gameserver::GameServer>(options);
        // The new server starts without the recording and calls that SetUp gave the earlier one,
        // so they are added again before the start.
        server->RecordRequests();
        gameserver::AddExperimentCalls(*server, experiments);
        gameserver::AddStaticCalls(*server, host);
        server->AddRoute(R"(/held/(.+))",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             // The part of the path after "/held/", for example "tray/late.png",
                             // which is also the file's name on the host.
                             const std::string name = request.matches[1];
                             // The file is looked up after the wait, not before, so the answer
                             // shows what the host holds at the time of the release. A file that
                             // is not there gives a 404.
                             held.Await(name);
                             const std::optional<gameserver::StaticFile> file = host.Get(name);
                             if (!file) {
                                 response.status = 404;
                                 return;
                             }
                             response.set_content(file->body, file->contentType.c_str());
                         });
        ASSERT_EQ(server->Start("127.0.0.1", port), port);
    }
    std::string Url(const std::string& name) const { return server->BaseURL() + "static/" + name; }
    // The host's file, answered when the test releases it.
    std::string HeldUrl(const std::string& name) const { return server->BaseURL() + "held/" + name; }
    // The weekly challenge of the post-login document, with the timed mode's news-tray settings.
    void UseTimedTray(const std::string& url, int autoCloseMs, int perSession) {
        // Changes only the options, so it has to come before Serve. The closing time is in
        // milliseconds: 2500 becomes an action of 2.5 seconds.
        gameserver::Challenge challenge;
        challenge.drawings.push_back({"1:wc1", "artist", 1, 1, "track"});
        challenge.newsTray = "{\"enabled\":1,\"autoClose\":" + std::to_string(autoCloseMs) + ",\"url\":\"" +
                             url + "\",\"cmd\":\"" + kTimedCommand +
                             "\",\"per_session\":" + std::to_string(perSession) + "}";
        options.challenge = challenge;
    }
    // The player waits on an opponent's move, the timed mode's condition for its news.
    GameData* WaitingOnAnOpponent() {
        // Needs the login first, because that sets A's user id. The last move is a minute old and
        // the game ten minutes. A test can end the waiting by making player 1 the current player.
        return MakeGame(a.userId + 1000, false, static_cast<int32_t>(kServerNow - 60),
                        static_cast<int32_t>(kServerNow - 600));
    }
    // The home screen shown again after another screen, without waiting on the network.
    bool ShowHomeAgain() {
        // The same screen conditions as in Settled, but without AwaitIdle: a picture that is being
        // held would keep the network busy and the wait would fail.
        const auto still = [] {
            return !ScreenManager::sharedManager()->getNavController()->isBusy() &&
                   ScreenManager::sharedManager()->pendingRequestCount() == 0;
        };
        // The main state has to be left and entered again, since the tray looks at its news when
        // the home screen is shown.
        Board()->setState(GameboardModel::STATE_GAME_START, false, true);
        if (!PumpUntil(still)) return false;
        Board()->setState(GameboardModel::STATE_MAIN, false, false);
        return PumpUntil(still) && Main() != nullptr;
    }
    // A tray that opens itself closes itself a few seconds of game time later, and the login runs as many
    // frames as its replies take on the machine: on a busy one the tray could open and close before the
    // login has settled. The picture of such a test is not there at the login: that fetch fails, and the
    // next showing of the home screen fetches it again, answered when the test lets it go. (Holding it
    // through the login would hold the login too: the client sends one request after another.)
    static constexpr const char* kLate = "tray/late.png";
    std::string LateUrl() const { return HeldUrl(kLate); }
    void LogInBeforeTheLatePicture() {
        // One permit ahead of time lets the login's fetch pass at once and get a 404, as the host
        // has no such file yet. It is then used up, so the next fetch waits for its own.
        held.Release(kLate);
        LogIn();
    }
    bool ShowLatePicture() {
        // The login's fetch must be over before the file is put on the host; otherwise it could
        // still find the picture and the tray would open too early.
        if (!PumpUntil([this] { return HeldRequests(kLate) == 1; }) || !AwaitIdle()) return false;
        host.Put(kLate, Png(TrayBanner(480, 90)));
        if (!ShowHomeAgain()) return false;
        // Released once the home screen is at rest, so the tray's opening and its closing time
        // begin while the test is watching.
        held.Release(kLate);
        return PictureShown();
    }
    // The width in pixels of the picture the tray shows.
    static int PictureWidth() {
        // Gives 0 as long as there is no content, no image or no texture, so callers can poll it
        // before the download is in.
        NewsTrayContent* content = Tray()->getContent();
        const cocos2d::Texture2D* texture = content != nullptr && content->getImage() != nullptr
                                                ? content->getImage()->getTexture()
                                                : nullptr;
        return texture != nullptr ? texture->getPixelsWide() : 0;
    }

    static constexpr const char* kTimedCommand = "open_weekly";
    std::string DefaultContent(const std::string& image, const std::string& click, bool autopop = false,
                               int autoCloseMs = 0) const {
        return DefaultContentAt(Url(image), click, autopop, autoCloseMs);
    }
    std::string DefaultContentAt(const std::string& url, const std::string& click, bool autopop,
                                 int autoCloseMs) const {
        return "\"newstab_default_data\":{\"newstab_default_image\":\"" + url +
               "\",\"newstab_default_click\":\"" + click +
               "\",\"newstab_default_autopop_enabled\":" + (autopop ? "true" : "false") +
               ",\"newstab_default_autoclose_time\":" + std::to_string(autoCloseMs) + "}";
    }

    // Asked for anew at each use, because SetUp and TearDown release the instance and a kept
    // pointer would outlive it.
    static NewsTrayContainer* Tray() { return NewsTrayContainer::GetInstance(); }
    // The downloaded picture is in the tray.
    bool PictureShown() {
        // The width shows that a download is in, not which one: the banner, campaign, timed and
        // late pictures are all 480 wide. Tests that care also check the content type.
        return PumpUntil([] { return PictureWidth() == 480 && Tray()->isVisible(); });
    }
    // Counts requests as received, including those answered with a 404. Held pictures have another
    // path and are counted by HeldRequests.
    int ImageRequests(const std::string& name) {
        int count = 0;
        for (const auto& received : server->GetReceived())
            count += received.target.find("static/" + name) != std::string::npos ? 1 : 0;
        return count;
    }
    int HeldRequests(const std::string& name) {
        // A request counts as soon as it arrives, even while its answer is held. Tests rely on
        // this to know that a fetch is waiting.
        int count = 0;
        for (const auto& received : server->GetReceived())
            count += received.target.find("held/" + name) != std::string::npos ? 1 : 0;
        return count;
    }
    // The phylum carries what the tap did: the command, "url" for the link, or "no_action" for an
    // empty command.
    int TrayCounts(const std::string& phylum) const {
        int count = 0;
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts())
            count +=
                call.counter == "newstray" && call.kingdom == "game_actions" && call.phylum == phylum ? 1 : 0;
        return count;
    }
    // The frames let the slide finish. A tap aimed at the centre of the picture needs the tray to
    // be at rest.
    void OpenAndSettle() {
        Main()->OpenNewsTray();
        PumpFrames(20);
    }
    // Scheduler time in steps of a twentieth of a second.
    static void Seconds(float seconds) {
        // Small steps let timers and actions follow one another as they would over frames. Adding
        // a half rounds to the nearest step, so 0.15 seconds gives three steps even if the product
        // falls just short of 3.
        for (int step = 0; step < static_cast<int>(seconds * 20 + 0.5f); ++step) Tick(0.05f);
    }

    gameserver::StaticHost host;
    HeldPictures held;
    // Creating it makes it the application cocos2d hands out, so links opened during the test are
    // recorded here.
    TrayTestApplication application;
};

// One click command with the state the board should be in afterwards and the phylum to be counted.
// The counted name equals the command except for the empty one.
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
    // The first visible card decides. While it is still zooming its scale is not 1 and the answer
    // is false, so callers run frames before asking.
    for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
        auto* card = dynamic_cast<RatingPromptMenu*>(child);
        if (card == nullptr || !card->IsVisible()) continue;
        const cocos2d::Node* popup = card->getChildByName(RatingPromptMenu::kPopupName);
        return popup != nullptr && popup->getScale() == 1.0f;
    }
    return false;
}

class TrayCommandTest : public NewsTrayTest, public ::testing::WithParamInterface<CommandCase> {};

// Each command has to close the tray, count once and play the button sound once, including
// commands that lead nowhere. The resulting state and the rating card are what differ between
// cases.
TEST_P(TrayCommandTest, ATapOnTheOpenTrayClosesItAndRunsItsCommandOnce) {
    const CommandCase& c = GetParam();
    // Set before Serve, which copies nothing into a server that is already running but builds a
    // new one from the options.
    if (!c.event) options.eventsJson = gameserver::kNoEventsDocument;
    Serve(DefaultContent("tray/banner.png", c.command));
    LogIn();
    ASSERT_TRUE(PictureShown());
    OpenAndSettle();
    ASSERT_TRUE(Main()->isNewsTrayOpen());
    // Cleared after the opening, so that the counts and sounds below come from the tap alone.
    XTracker::GetTracker()->ClearLoggedCounts();
    sounds.clear();
    Tap(CentreOf(Tray()->getContent()->getImage()).x, CentreOf(Tray()->getContent()->getImage()).y);
    PumpFrames(20);
    // A command may have led to another screen, in which case Main() is null; that also counts as
    // closed.
    EXPECT_FALSE(Main() != nullptr && Main()->isNewsTrayOpen());
    EXPECT_EQ(TrayCounts(c.counted), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundTrackButtonReleased), 1);
    EXPECT_EQ(Board()->getState(), c.state);
    EXPECT_EQ(RatingCardShown(), c.ratingCard);
    EXPECT_TRUE(application.getRecordedURLs().empty());
}

// The two challenge cases share a command: with an event the dashboard opens, without one the
// board stays on the main screen, yet the tap is counted both times. An unknown command is counted
// under its own text and changes no state.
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

// The address is sent as the campaign's link; opened says whether the application should be asked
// to open it.
struct LinkCase {
    const char* name;
    const char* address;
    bool opened;
};

class TrayLinkTest : public NewsTrayTest, public ::testing::WithParamInterface<LinkCase> {};

// The campaign has both a click command and a link, so the test can tell which of the two a tap on
// the link label sets off.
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
    // This and the count below hold for refused addresses as well: the tap is handled the same way
    // and only the opening is left out.
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_EQ(TrayCounts("url"), 1);
    EXPECT_EQ(TrayCounts("open_locale"), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    // The whole list is compared, so a link opened twice would fail too. For "javascript:alert(1)"
    // it must be empty.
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

// The picture has a centre to tap even while the tray rests closed, so a touch could reach it by
// mistake. The first half aims there and expects neither a command nor a change of state.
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
    // The counts were cleared before the first tap, so this covers both: closing by the button
    // must not run the news' command either.
    EXPECT_EQ(TrayCounts("open_locale"), 0);
}

// The invite command hands one invite to the share sheet: its line ends with the player's invite link.
TEST_F(NewsTrayTest, TheInviteCommandSharesOneInvite) {
    // Set before the tap that shares, and kept until the end of the test. The share helper is
    // reset at both ends so that no state passes between tests.
    ScopedEnv sheet("CC_SHARE_SHEET", "complete");
    SocialShareHelper::Reset();
    Serve(DefaultContent("tray/banner.png", "open_invite"));
    LogIn();
    ASSERT_TRUE(PictureShown());
    OpenAndSettle();
    XTracker::GetTracker()->ClearLoggedCounts();
    Tap(CentreOf(Tray()->getContent()->getImage()).x, CentreOf(Tray()->getContent()->getImage()).y);
    const std::string shared =
        cocos2d::FileUtils::getInstance()->getWritablePath() + NativeShare::kSharedLinksFile;
    std::vector<std::string> lines;
    // Each try reads the file from the start into an emptied list, because the share may not have
    // been written yet. The result is not checked here: after a timeout the list is empty and the
    // size check below fails.
    PumpUntil([&] {
        std::ifstream in(shared);
        lines.clear();
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return !lines.empty();
    });
    PumpFrames(20);
    ASSERT_EQ(lines.size(), 1u);
    // Takes the text after the last tab. In a line without tabs rfind gives npos, which wraps to 0
    // when 1 is added, so the whole line would be compared.
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1),
              SocialShareHelper::GetNativeShareURL(SocialShareInvite, true));
    EXPECT_EQ(TrayCounts("open_invite"), 1);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    SocialShareHelper::Reset();
}

struct BadPictureCase {
    const char* name;
    const char* file;
};

class TrayPictureTest : public NewsTrayTest, public ::testing::WithParamInterface<BadPictureCase> {};

// A missing file, a broken one and an oversized one must end alike: no tray, no news button, and
// another try later.
TEST_P(TrayPictureTest, AFailedPictureHidesTheTrayAndIsFetchedAgainAtTheNextShowing) {
    Serve(DefaultContent(GetParam().file, "open_locale"));
    LogIn();
    // Waiting for the request first matters, since the tray is also hidden before any picture has
    // been asked for. The frames and the idle wait then give the failure time to be handled.
    ASSERT_TRUE(PumpUntil([this] { return ImageRequests(GetParam().file) == 1; }));
    PumpFrames(10);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(Tray()->isVisible());
    EXPECT_FALSE(Main()->getNewsButton()->isVisible());
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    // A second request shows that the failure was not kept as a final result.
    EXPECT_TRUE(PumpUntil([this] { return ImageRequests(GetParam().file) == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Pictures, TrayPictureTest,
                         ::testing::Values(BadPictureCase{"Missing", "tray/none.png"},
                                           BadPictureCase{"Cut", "tray/cut.png"},
                                           BadPictureCase{"Oversized", "tray/huge.png"}),
                         [](const ::testing::TestParamInfo<BadPictureCase>& info) {
                             return std::string(info.param.name);
                         });

// Covers the whole course of a tray that opens by itself: open on the picture's arrival, still
// open shortly before its time, closed shortly after, and not opening again when the home screen
// returns.
TEST_F(NewsTrayTest, TheDefaultNewsOpensItselfOncePerResetAndClosesAfterItsTime) {
    Serve("\"newstab_default_open\":1," + DefaultContentAt(LateUrl(), "open_locale", true, 3000));
    LogInBeforeTheLatePicture();
    ASSERT_TRUE(ShowLatePicture());
    ASSERT_TRUE(Main()->isNewsTrayOpen());
    // The close comes the planned three seconds after the opening.
    auto* close =
        dynamic_cast<cocos2d::ActionInterval*>(Tray()->getActionByTag(NewsTrayContainer::kAutoCloseTag));
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->getDuration(), 3.0f);
    // Part of the time has already run in frames, so only the rest is waited for. With 0.5 of 3
    // seconds elapsed this is 2.3 seconds, and the 0.4 below ends 0.2 past the planned close. The
    // action is not touched again, as it may be gone once it has finished.
    Seconds(close->getDuration() - close->getElapsed() - 0.2f);
    EXPECT_TRUE(Main()->isNewsTrayOpen());
    Seconds(0.4f);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    // An extra second of game time, so that a delayed second opening would be seen.
    Seconds(1);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
}

TEST_F(NewsTrayTest, AnAutomaticCloseLeavesALaterOpeningByThePlayerOpen) {
    // The setting is true here and 1 in the test before; the tray has to open by itself with
    // either form.
    Serve("\"newstab_default_open\":true," + DefaultContentAt(LateUrl(), "open_locale", true, 3000));
    LogInBeforeTheLatePicture();
    ASSERT_TRUE(ShowLatePicture());
    ASSERT_TRUE(Main()->isNewsTrayOpen());
    // The planned close lies at 3 seconds. The player closes at 1 and opens at 2, and the check
    // comes at about 3.5: past the old plan, but less than 3 seconds after the new opening.
    Seconds(1);
    Main()->CloseNewsTray();
    Seconds(1);
    Main()->OpenNewsTray();
    Seconds(1.5f);
    EXPECT_TRUE(Main()->isNewsTrayOpen());
}

TEST_F(NewsTrayTest, ACampaignIsChosenUntilOpenedTwiceAndOpensItselfOnlyBeforeItsFirstOpening) {
    // The default news has its own opening switched off, so that the tray opening by itself can be
    // put down to the campaign.
    Serve("\"newstab_default_open\":1," + DefaultContent("tray/banner.png", "open_locale", false, 5000) +
          ",\"newstab_campaign_data\":{\"newstab_campaign_image\":\"" + LateUrl() +
          "\",\"newstab_campaign_click\":\"open_locale\",\"newstab_campaign_frequency_count\":2,"
          "\"newstab_campaign_enabled\":true}");
    LogInBeforeTheLatePicture();
    ASSERT_TRUE(ShowLatePicture());
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentCampaign);
    ASSERT_TRUE(Main()->isNewsTrayOpen());
    // The opening by itself was the first of the campaign's two. After this close the campaign has
    // to stay chosen, but may not open itself again.
    Main()->CloseNewsTray();
    PumpFrames(30);
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentCampaign);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    // The second opening uses up the campaign's count of 2, so closing it brings the default news.
    OpenAndSettle();
    Main()->CloseNewsTray();
    PumpFrames(30);
    ASSERT_TRUE(PumpUntil([] { return Tray()->getContentType() == NewsTrayContentDefault; }));
    ASSERT_TRUE(PictureShown());
    // Further frames, so that the default news would have time to open itself if it wrongly did.
    PumpFrames(10);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    // The login's failed fetch and the one that showed: none for the campaign's second showing.
    EXPECT_EQ(HeldRequests(kLate), 2);
}

TEST_F(NewsTrayTest, TheFreeEditionsTurnOffAdsOfferIsChosenAndOpensItself) {
    ScopedEnv edition("CC_EDITION", "free");
    // The variant is set on the service before the client asks for it in AskForVariants.
    experiments.SetVariant("kd_turn_off_ads_master", "3");
    Serve("\"newstab_default_open\":1," + DefaultContent("tray/banner.png", "open_locale", false, 5000) +
          ",\"newstab_turn_off_ads_data\":{\"newstab_turn_off_ads_image\":\"" + Url("tray/campaign.png") +
          "\",\"newstab_turn_off_ads_click\":\"open_turn_off_ads_mfs\","
          "\"newstab_turn_off_ads_frequency_count\":1,\"newstab_turn_off_ads_enabled\":true}");
    LogIn();
    // The experiments arrive after the first choice: the offer comes with the next showing of the home
    // screen.
    ASSERT_TRUE(AskForVariants());
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(PumpUntil([] { return Tray()->getContentType() == NewsTrayContentTurnOffAds; }));
    ASSERT_TRUE(PictureShown());
    // Neither the test nor the default news opens the tray here, so an open tray comes from the
    // offer itself.
    EXPECT_TRUE(PumpUntil([this] { return Main()->isNewsTrayOpen(); }));
    EXPECT_EQ(Tray()->getContent()->getClickCommand(), "open_turn_off_ads_mfs");
}

// The campaign was shown and the player waits on an opponent: the timed mode's news comes next, opens
// itself, closes after its own time, stays for its second opening and takes the player to the mode.
TEST_F(NewsTrayTest, TheTimedModesNewsFollowsTheCampaignClosesAfterItsTimeAndLeadsToTheMode) {
    // The timed news uses the ordinary path and the campaign the held one, so the campaign's
    // opening is the one under the test's control.
    UseTimedTray(Url("tray/timed.png"), 2500, 2);
    Serve("\"newstab_default_open\":1," + DefaultContent("tray/banner.png", "open_locale", false, 5000) +
          ",\"newstab_campaign_data\":{\"newstab_campaign_image\":\"" + LateUrl() +
          "\",\"newstab_campaign_click\":\"open_locale\",\"newstab_campaign_frequency_count\":1,"
          "\"newstab_campaign_enabled\":true}");
    LogInBeforeTheLatePicture();
    // The challenge arrives with the login's answers. It has to be known, and the waiting game
    // made, before the home screen is shown again and the news chosen.
    ASSERT_TRUE(PumpUntil([] { return BlitzquizManager::GetInstance()->IsChallengeAvailable(); }));
    WaitingOnAnOpponent();
    ASSERT_TRUE(ShowLatePicture());
    ASSERT_EQ(Tray()->getContentType(), NewsTrayContentCampaign);
    ASSERT_TRUE(Main()->isNewsTrayOpen());
    // Closing uses up the campaign's single opening. The next news is chosen without leaving the
    // screen, which is why no change of state follows.
    Main()->CloseNewsTray();
    ASSERT_TRUE(PumpUntil([] { return Tray()->getContentType() == NewsTrayContentChallenge; }));
    ASSERT_TRUE(PictureShown());
    EXPECT_EQ(ImageRequests("tray/timed.png"), 1);
    ASSERT_TRUE(PumpUntil([this] { return Main()->isNewsTrayOpen(); }));
    auto* close =
        dynamic_cast<cocos2d::ActionInterval*>(Tray()->getActionByTag(NewsTrayContainer::kAutoCloseTag));
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->getDuration(), 2.5f);
    // As with the default news, the first check falls 0.2 seconds before the close and the second
    // 0.2 after it, here with a time of 2.5 seconds.
    Seconds(close->getDuration() - close->getElapsed() - 0.2f);
    EXPECT_TRUE(Main()->isNewsTrayOpen());
    Seconds(0.4f);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    // One of its two openings is left: the same news stays, its picture not fetched again.
    PumpFrames(10);
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentChallenge);
    EXPECT_FALSE(Main()->isNewsTrayOpen());
    EXPECT_EQ(ImageRequests("tray/timed.png"), 1);
    // Opened by hand this time: the second of its two openings, used for the tap that leads to the
    // mode.
    OpenAndSettle();
    XTracker::GetTracker()->ClearLoggedCounts();
    sounds.clear();
    Tap(CentreOf(Tray()->getContent()->getImage()).x, CentreOf(Tray()->getContent()->getImage()).y);
    PumpFrames(20);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    EXPECT_EQ(TrayCounts(kTimedCommand), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundTrackButtonReleased), 1);
}

// The timed mode's news is chosen and its picture is slow; before it comes the player has a turn to
// play, and the default news replaces it. The late picture never shows, under any news.
TEST_F(NewsTrayTest, ALatePictureOfReplacedNewsIsNeverShown) {
    UseTimedTray(HeldUrl("tray/narrow.png"), 2500, 2);
    Serve("\"newstab_default_data\":{\"newstab_default_image\":\"" + HeldUrl("tray/banner.png") +
          "\",\"newstab_default_click\":\"open_locale\"}");
    // One permit, for the login's fetch of the default picture. When the default news comes back,
    // its fetch has to wait for another.
    held.Release("tray/banner.png");
    LogIn();
    ASSERT_TRUE(PictureShown());
    ASSERT_TRUE(PumpUntil([] { return BlitzquizManager::GetInstance()->IsChallengeAvailable(); }));
    GameData* game = WaitingOnAnOpponent();
    ASSERT_TRUE(ShowHomeAgain());
    // The news is chosen before its picture is in, so the content type already names the challenge
    // while the picture is held.
    ASSERT_EQ(Tray()->getContentType(), NewsTrayContentChallenge);
    ASSERT_TRUE(PumpUntil([this] { return HeldRequests("tray/narrow.png") == 1; }));
    // Player 1 is A, so A now has a turn to play and the condition for the timed news no longer
    // holds.
    game->SetCurrentPlayer(1);
    ASSERT_TRUE(ShowHomeAgain());
    ASSERT_EQ(Tray()->getContentType(), NewsTrayContentDefault);
    // The default picture is held too, so that the late one has frames of its own before it.
    held.Release("tray/narrow.png");
    // The client sends one request after another, so this second fetch arriving means the narrow
    // picture has been answered.
    ASSERT_TRUE(PumpUntil([this] { return HeldRequests("tray/banner.png") == 2; }));
    bool lateShown = false;
    // The condition is never true, so the pump runs to its limit, and the width is looked at on
    // every check. A picture that flashed up and went away would still be caught.
    PumpUntil(
        [&lateShown] {
            lateShown = lateShown || PictureWidth() == kNarrowWidth;
            return false;
        },
        10);
    EXPECT_FALSE(lateShown);
    // The default picture is still held, so the tray has nothing to show and must stay hidden.
    EXPECT_FALSE(Tray()->isVisible());
    held.Release("tray/banner.png");
    ASSERT_TRUE(PictureShown());
    EXPECT_EQ(Tray()->getContent()->getClickCommand(), "open_locale");
    EXPECT_EQ(Tray()->getContentType(), NewsTrayContentDefault);
}

struct LanguageSlideCase {
    const char* name;
    bool open;
};

class TrayLanguageTest : public NewsTrayTest, public ::testing::WithParamInterface<LanguageSlideCase> {};

// A new language while the tray is open slides it back to where it rests closed in 0.2 s; a closed tray
// stays where it is.
TEST_P(TrayLanguageTest, ANewLanguageSlidesAnOpenTrayBackInAFifthOfASecond) {
    Serve(DefaultContent("tray/banner.png", "open_locale"));
    LogIn();
    ASSERT_TRUE(PictureShown());
    if (GetParam().open) OpenAndSettle();
    const cocos2d::Vec2 before = Tray()->getPosition();
    const cocos2d::Vec2 closed = Tray()->getInitialPosition();
    // Checks the starting point, so that the later positions measure the slide and not a tray that
    // was elsewhere to begin with.
    EXPECT_EQ(before, GetParam().open ? Tray()->getOpenPosition() : closed);
    GameSettings::SetSelectedLocale("fr_fr");
    stepFrame();
    // After 0.1 of the 0.2 seconds the tray should be about halfway. Another 0.15 makes 0.25, by
    // which the slide must be over.
    Seconds(0.1f);
    const cocos2d::Vec2 halfway = Tray()->getPosition();
    Seconds(0.15f);
    const cocos2d::Vec2 after = Tray()->getPosition();
    // Put back as soon as the last position is read, so the language does not pass to later tests.
    GameSettings::SetSelectedLocale("en_us");
    EXPECT_NEAR(after.y, closed.y, 0.01f);
    EXPECT_NEAR(after.x, closed.x, 0.01f);
    if (GetParam().open) {
        // With the open tray at 0 and the closed one at 90, halfway must lie between 27 and 63.
        // The wide band allows for the frame that ran first. The two checks fit a tray that rests
        // closed above its open place.
        EXPECT_GT(halfway.y, before.y + 0.3f * (closed.y - before.y));
        EXPECT_LT(halfway.y, before.y + 0.7f * (closed.y - before.y));
    }
}

INSTANTIATE_TEST_SUITE_P(Trays, TrayLanguageTest,
                         ::testing::Values(LanguageSlideCase{"Open", true},
                                           LanguageSlideCase{"Closed", false}),
                         [](const ::testing::TestParamInfo<LanguageSlideCase>& info) {
                             return std::string(info.param.name);
                         });

// A window the game opens, set up by the program's own start-up code.
struct TrayWindow {
    const char* name;
    int width;
    int height;
    bool tablet = false;
};

class TrayPixelTest : public NewsTrayTest, public ::testing::WithParamInterface<TrayWindow> {
protected:
    // The window outlives the test, so its size and the content scale go back to the usual values
    // before the shared teardown runs.
    void TearDown() override {
        ShowAtWindowSize(480, 320);
        director()->setContentScaleFactor(1);
        NewsTrayTest::TearDown();
    }
    // The window rectangle, in pixels, a node covers.
    cocos2d::Rect PixelsOf(cocos2d::Node* node) const {
        // Goes from the node's own space to the world, then to pixels by the view's scale and the
        // viewport's offset. At scale 2 with no offset, a node 480 wide covers 960 pixels.
        const cocos2d::Rect world =
            cocos2d::RectApplyAffineTransform(cocos2d::Rect(cocos2d::Vec2::ZERO, node->getContentSize()),
                                              node->getNodeToWorldAffineTransform());
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        return cocos2d::Rect(world.origin.x * glView()->getScaleX() + viewport.origin.x,
                             world.origin.y * glView()->getScaleY() + viewport.origin.y,
                             world.size.width * glView()->getScaleX(),
                             world.size.height * glView()->getScaleY());
    }
    static int BluePixels(const cctest::RgbaImage& frame, const cocos2d::Rect& area) {
        int count = 0;
        for (int y = static_cast<int>(area.getMinY()); y < static_cast<int>(area.getMaxY()); ++y) {
            for (int x = static_cast<int>(area.getMinX()); x < static_cast<int>(area.getMaxX()); ++x) {
                // A node may reach past the window's edge; those pixels are skipped instead of
                // being read outside the frame.
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
                const uint8_t* p = pixel(frame, x, y);
                // Blue has to exceed red by more than 40 and green by more than 20. Grey has equal
                // channels and does not count, while (60, 90, 130) does.
                count += p[2] > p[0] + 40 && p[2] > p[1] + 20 ? 1 : 0;
            }
        }
        return count;
    }
};

// The open tray spans the window with the campaign's grey banner; its link is written in blue on it,
// where the banner's other end at the same height holds no blue.
TEST_P(TrayPixelTest, TheOpenTrayShowsTheBannerAcrossTheWindowWithItsLinkInBlue) {
    // The window is set before the login so that the screens are laid out for its size from the
    // start.
    ShowAtWindowSize(GetParam().width, GetParam().height, GetParam().tablet);
    Serve("\"newstab_campaign_data\":{\"newstab_campaign_image\":\"" + Url("tray/campaign.png") +
          "\",\"newstab_campaign_click\":\"open_locale\",\"newstab_campaign_frequency_count\":2,"
          "\"newstab_campaign_enabled\":true,\"newstab_campaign_url_text\":\"Read more\","
          "\"newstab_campaign_url_link\":\"https://news.example.test/spring\"}");
    LogIn();
    ASSERT_TRUE(PictureShown());
    cocos2d::Label* link = Tray()->getContent()->getLinkLabel();
    ASSERT_NE(link, nullptr);
    OpenAndSettle();
    // Draws the tray at rest, so that the frame read next shows it in its final place.
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    const cocos2d::Rect banner = PixelsOf(Tray()->getContent()->getImage());
    // Two pixels of slack for rounding when the banner is scaled to the window.
    EXPECT_NEAR(banner.size.width, frame.width, 2);
    EXPECT_GE(banner.getMinY(), -1);
    EXPECT_LE(banner.getMaxY(), frame.height + 1);
    // Sampled a quarter of the way across at mid height. With 16 allowed around 0x80, a channel
    // may lie between 112 and 144.
    const uint8_t* grey = pixel(frame, static_cast<int>(banner.getMinX() + banner.size.width / 4),
                                static_cast<int>(banner.getMidY()));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(grey[channel], 0x80, 16) << int(grey[0]) << "," << int(grey[1]) << "," << int(grey[2]);
    const cocos2d::Rect text = PixelsOf(link);
    ASSERT_TRUE(banner.containsPoint(cocos2d::Vec2(text.getMidX(), text.getMidY())));
    // The link's area reflected about the middle of the banner. With a banner from 0 to 480 and
    // text from 300 to 400, it covers 80 to 180 at the same height.
    const cocos2d::Rect mirrored(2 * banner.getMinX() + banner.size.width - text.getMaxX(), text.getMinY(),
                                 text.size.width, text.size.height);
    // Comparing two areas of the same size and height cancels any tint the whole banner has. The
    // margin of 4 keeps a few stray pixels from passing as text.
    EXPECT_GT(BluePixels(frame, text), BluePixels(frame, mirrored) + 4);
}

// The sizes cover several shapes: 3:2 at two scales, a wider one, and 4:3 both as a plain window
// and with the tablet flag.
INSTANTIATE_TEST_SUITE_P(Windows, TrayPixelTest,
                         ::testing::Values(TrayWindow{"W480x320", 480, 320}, TrayWindow{"W960x640", 960, 640},
                                           TrayWindow{"W1136x640", 1136, 640},
                                           TrayWindow{"W2048x1536", 2048, 1536},
                                           TrayWindow{"Tablet1024x768", 1024, 768, true}),
                         [](const ::testing::TestParamInfo<TrayWindow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
