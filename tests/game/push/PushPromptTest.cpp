// The prompt that asks the player to allow notifications: when the rules offer it, how it looks on the
// running scene over the bundle's art, and what each answer does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "AuthenticatePushNotificationPopup.h"
#include "ExperimentVariant.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "Notifications.h"
#include "PushNotificationManager.h"
#include "StoreFixture.h"
#include "XTracker.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/YesNoPopup.h"
#include "platform/FileUtils.h"
#include "platform/linux/RemoteNotificationServiceLinux.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

using Permission = RemoteNotificationServiceLinux::Permission;

// Averages two opposite corners in world space, so the position and scale of the parents are
// counted in. Corners at (100, 40) and (180, 60) give (140, 50), a point that can be handed
// straight to tap.
Vec2 CentreOf(const Node* node) {
    const Size size = node->getContentSize();
    return (node->convertToWorldSpace(Vec2::ZERO) +
            node->convertToWorldSpace(Vec2(size.width, size.height))) /
           2;
}

// Every label text under the node.
void CollectTexts(Node* node, std::vector<std::string>& texts) {
    if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(label->getString());
    // Depth first, a node before its children, so the texts come out in tree order and repeated
    // texts stay in the list.
    for (Node* child : node->getChildren()) CollectTexts(child, texts);
}

// Returns the first label, depth first, whose whole text equals the argument, or null when there
// is none. A label that merely contains the text does not match.
Label* FindLabel(Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(node); label != nullptr && label->getString() == text)
        return label;
    for (Node* child : node->getChildren()) {
        if (Label* found = FindLabel(child, text)) return found;
    }
    return nullptr;
}

// Runs the prompt on a live scene with settings in a temporary folder and a push device that would
// refuse permission. Tests either go through offer, which shows and answers a prompt in one go, or
// show one themselves and inspect it while it is open.
class PushPromptTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        Model::sharedModel()->addFactory(Model::GAMEBOARD, &GameboardModel::create);
        Model::sharedModel()->addFactory(Model::GAME_START, &GameStartModel::create);
        // The writable path moves to the temporary folder before GameSettings::Init, so that no
        // settings from an earlier test or a real run are picked up. The old path is kept for
        // TearDown.
        _writablePath = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(folder.path());
        GameSettings::Init();
        LocalizationManager::GetInstance()->LoadLanguage(GameSettings::GetSelectedLocale());
        PushNotificationManager::Reset();
        // The device has to start without permission: one that is already allowed makes the
        // manager turn the prompt off, and then no test could see it.
        device = std::make_unique<RemoteNotificationServiceLinux>(
            RemoteNotificationServiceLinux::Settings{folder.path(), [] { return std::string("d"); },
                                                     Permission::Refuse, 5.0f},
            nullptr);
        RemoteNotificationService::setInstance(device.get());
    }
    void TearDown() override {
        // Some tests end with the prompt still open. It leaves the scene first, while the service,
        // the managers and the settings are still in place.
        if (Node* prompt = scene()->getChildByTag(AuthenticatePushNotificationPopup::kTag))
            prompt->removeFromParent();
        // The service's plain pointer is cleared before the device it points to is destroyed.
        RemoteNotificationService::setInstance(nullptr);
        device.reset();
        PushNotificationManager::Reset();
        Notifications::Reset();
        GameSettings::Shutdown();
        // Put back only after GameSettings::Shutdown, so that anything written while shutting down
        // still lands in the temporary folder.
        FileUtils::getInstance()->setWritablePath(_writablePath);
        BundleUIFixture::TearDown();
    }

    // Looks the prompt up in the scene on each call, so the result is null as soon as the prompt
    // has been removed. Callers must not keep the pointer across a tap.
    AuthenticatePushNotificationPopup* prompt() const {
        return dynamic_cast<AuthenticatePushNotificationPopup*>(
            scene()->getChildByTag(AuthenticatePushNotificationPopup::kTag));
    }
    // Offers the prompt; true when it shows. A shown prompt is answered with the button.
    bool offer(PUSH_NOTIFICATION_POPUP_LAYOUT layout, bool answerYes = false) {
        PushNotificationManager::ShowPushNotificationPopup(layout);
        stepFrame();
        AuthenticatePushNotificationPopup* shown = prompt();
        if (shown == nullptr) return false;
        YesNoPopup* builder = shown->getBuilder();
        // The answer is a real tap at the button's centre rather than a direct call, so the touch
        // handling is tested too. Without answerYes the prompt is refused, and in both cases the
        // scene is free for the next offer.
        const Vec2 button = CentreOf(answerYes ? builder->GetYesButton() : builder->GetNoButton());
        tap(button.x, button.y);
        stepFrame();
        EXPECT_EQ(prompt(), nullptr) << "an answer closes the prompt";
        return true;
    }
    std::vector<std::string> promptTexts() const {
        std::vector<std::string> texts;
        if (prompt() != nullptr) CollectTexts(prompt(), texts);
        return texts;
    }
    // A new process on the same device: the settings stay, the process state goes.
    void restartProcess() {
        // Shutdown followed by Init makes later reads depend on what was stored, while Reset drops
        // what the manager remembers only for the current run.
        PushNotificationManager::Reset();
        GameSettings::Shutdown();
        GameSettings::Init();
    }

    gametest::TestApplication app;
    cctest::TempFolder folder;
    std::unique_ptr<RemoteNotificationServiceLinux> device;
    std::string _writablePath;
};

// A sequence of offers and whether each showed.
struct OfferCase {
    const char* name;
    int variant;
    // How often the stored prompt count is raised before the first offer.
    int earlierPrompts;
    std::vector<PUSH_NOTIFICATION_POPUP_LAYOUT> offers;
    // One entry for each entry of offers, in the same order.
    std::vector<bool> shown;
};

class PushPromptOfferTest : public PushPromptTest, public ::testing::WithParamInterface<OfferCase> {};

// Each prompt that shows is answered with No inside offer, so a later false comes from the rules
// and not from a prompt still standing in the scene.
TEST_P(PushPromptOfferTest, ThePromptShowsByItsRules) {
    const OfferCase& c = GetParam();
    pushtest::SetExperimentVariant("ios_notif_prompt", c.variant);
    for (int i = 0; i < c.earlierPrompts; ++i) GameSettings::UpdateTotalIOSPushNotificationCount();
    std::vector<bool> shown;
    for (const auto layout : c.offers) shown.push_back(offer(layout));
    EXPECT_EQ(shown, c.shown);
}

// Variant 1 shows nothing for any of the three layouts. At variant 2 the first offer shows and a
// second one in the same process does not, whether its layout is the same or another. The login
// layout also depends on the stored count: it shows at 0 and not at 1. The cast value 3 stands for
// a layout the manager doesn't know.
INSTANTIATE_TEST_SUITE_P(
    Rules, PushPromptOfferTest,
    ::testing::Values(
        OfferCase{"Experiment5AtVariant1ShowsNone",
                  1,
                  0,
                  {PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN, PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT,
                   PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ},
                  {false, false, false}},
        OfferCase{"Layout1ThenLayout1ShowsTheFirstOnly",
                  2,
                  0,
                  {PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT, PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT},
                  {true, false}},
        OfferCase{"Layout1ThenLayout2ShowsTheFirstOnly",
                  2,
                  0,
                  {PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT, PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ},
                  {true, false}},
        OfferCase{"Layout0AtCount0Shows", 2, 0, {PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN}, {true}},
        OfferCase{"Layout0AtCount1DoesNotShow", 2, 1, {PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN}, {false}},
        OfferCase{
            "AnUnknownLayoutNeverShows", 2, 0, {static_cast<PUSH_NOTIFICATION_POPUP_LAYOUT>(3)}, {false}}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

// Each offer gets a process of its own, because a second one in the same process would be refused
// anyway. Processes 0, 1 and 2 show the prompt, which uses up the limit of three, and process 3 is
// refused. The disabled flag is read after one more restart, so it must have been stored.
TEST_F(PushPromptTest, TheFourthPromptAcrossRestartsDoesNotShowAndThePromptIsOffForGood) {
    pushtest::SetExperimentVariant("ios_notif_prompt", 2);
    std::vector<bool> shown;
    for (int process = 0; process < 4; ++process) {
        shown.push_back(offer(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT));
        restartProcess();
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(GameSettings::GetIsPushNotificationPopupDisabled());
}

TEST_F(PushPromptTest, AlreadyAllowedNotificationsTurnThePromptOffForGood) {
    pushtest::SetExperimentVariant("ios_notif_prompt", 2);
    // Assigning to device destroys the one from SetUp, so the service has to let go of it first.
    RemoteNotificationService::setInstance(nullptr);
    device = std::make_unique<RemoteNotificationServiceLinux>(
        RemoteNotificationServiceLinux::Settings{folder.path() + "allowed-", [] { return std::string("d"); },
                                                 Permission::Allowed, 5.0f},
        nullptr);
    RemoteNotificationService::setInstance(device.get());
    EXPECT_FALSE(offer(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT));
    EXPECT_TRUE(GameSettings::GetIsPushNotificationPopupDisabled());
    // The second check after a restart shows that the flag is kept in the settings and not just in
    // memory.
    restartProcess();
    EXPECT_TRUE(GameSettings::GetIsPushNotificationPopupDisabled());
}

// A system version as the environment reports it, and whether it switches the prompt off.
struct VersionCase {
    const char* name;
    const char* version;
    bool offForGood;
};

class PushPromptVersionTest : public PushPromptTest, public ::testing::WithParamInterface<VersionCase> {};

// A version that turns the prompt off also keeps the configured count from being taken over. With
// "8.0" the count becomes the 5 from the JSON; with "7.0" the flag is set and the count stays at
// 3.
TEST_P(PushPromptVersionTest, SystemVersionsOfSevenOrLowerTurnThePromptOffForGood) {
    gametest::ScopedEnv version("CC_OS_VERSION", GetParam().version);
    rapidjson::Document config;
    config.Parse("{\"total_pop_up_count\":5}");
    PushNotificationManager::ParsePreLoginJSON(config);
    EXPECT_EQ(GameSettings::GetIsPushNotificationPopupDisabled(), GetParam().offForGood);
    EXPECT_EQ(PushNotificationManager::GetTotalPopCount(), GetParam().offForGood ? 3u : 5u);
}

// Text that doesn't parse as a number, a dot and more counts as a low version, so "8" turns the
// prompt off although "8.0" does not. "10.3" makes sure that versions are compared as numbers,
// since as text it would sort before "7.0".
INSTANTIATE_TEST_SUITE_P(Versions, PushPromptVersionTest,
                         ::testing::Values(VersionCase{"Seven", "7.0", true}, VersionCase{"Six", "6.1", true},
                                           VersionCase{"NoDot", "8", true},
                                           VersionCase{"NoNumber", "x.1", true},
                                           VersionCase{"Eight", "8.0", false},
                                           VersionCase{"Ten", "10.3", false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

TEST_F(PushPromptTest, TheLoginLayoutSitsOverTheSceneWithThreeCaptionedIconsAcrossIt) {
    pushtest::SetExperimentVariant("ios_notif_prompt", 2);
    PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN);
    stepFrame();
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->getLocalZOrder(), 5);
    // An unmodified popup supplies the base position, so the test checks only the shift: a
    // sixteenth of the visible height, cut to a whole number. A height of 1000 gives 62.5 and
    // therefore 62.
    YesNoPopup plain(nullptr, nullptr, Vec2::ZERO);
    EXPECT_EQ(prompt()->getBuilder()->GetBeginTopPos(),
              plain.GetBeginTopPos() + static_cast<int>(DisplaySettings::VisibleSize.height * 0.0625f));
    const auto& texts = LocalizationManager::GetInstance();
    Label* rewards = FindLabel(prompt(), texts->GetLanguageString("enable_push_notification_menu.rewards"));
    Label* events = FindLabel(prompt(), texts->GetLanguageString("enable_push_notification_menu.events"));
    Label* challenges =
        FindLabel(prompt(), texts->GetLanguageString("enable_push_notification_menu.challenges"));
    ASSERT_TRUE(rewards != nullptr && events != nullptr && challenges != nullptr);
    // Two levels above a caption is the node whose width the three columns are measured against.
    Node* content = rewards->getParent()->getParent();
    const float left = content->convertToWorldSpace(Vec2::ZERO).x;
    const float right = content->convertToWorldSpace(Vec2(content->getContentSize().width, 0)).x;
    // Centres as fractions of the content's width, which makes the check independent of screen
    // size. With edges at 40 and 600 the captions belong at 110, 320 and 530, give or take 5.6.
    const float expected[] = {1.0f / 8, 1.0f / 2, 7.0f / 8};
    int i = 0;
    for (Label* caption : {rewards, events, challenges}) {
        const float x = CentreOf(caption).x;
        EXPECT_NEAR((x - left) / (right - left), expected[i++], 0.01f) << caption->getString();
    }
}

TEST_F(PushPromptTest, TheDrawingSentLayoutNamesTheOpponentOrSpeaksOfARandomOne) {
    pushtest::SetExperimentVariant("ios_notif_prompt", 2);
    UserData* opponent = UserData::create();
    // Frees the opponent when the test ends; the model's reference to it is cleared further down,
    // before that happens.
    std::unique_ptr<UserData> kept(opponent);
    opponent->SetUserName("zoe");
    Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD)->setOtherUser(opponent);
    PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT);
    stepFrame();
    const auto texts = promptTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "We'll tell you when zoe has guessed it."), texts.end());
    // This prompt was never answered, so it is taken out by hand before the next one is shown.
    prompt()->removeFromParent();
    Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD)->setOtherUser(nullptr);

    // Without the restart the second prompt would be refused, as only one is shown in a process.
    restartProcess();
    // Mode 2 selects the text about a random opponent. The model is shared, so the mode goes back
    // to 0 at the end.
    Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->setMode(2);
    PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT);
    stepFrame();
    const auto random = promptTexts();
    const std::string randomText = LocalizationManager::GetInstance()->GetLanguageString(
        "enable_push_notification_menu.drawing_send_message_random_game_mode");
    EXPECT_NE(std::find(random.begin(), random.end(), randomText), random.end());
    for (const std::string& text : random) EXPECT_EQ(text.find("zoe"), std::string::npos) << text;
    Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->setMode(0);
}

// What is known about a player before the prompt is answered with Yes, and whether that answer
// should lead to the settings page.
struct SettingsCase {
    const char* name;
    bool acceptedBefore;
    int firstLogin;
    bool opensSettings;
};

class PushPromptSettingsTest : public PushPromptTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(PushPromptSettingsTest, YesOpensTheSettingsPageForPlayersWhoAcceptedBeforeOrCameBeforeTheNewVersion) {
    pushtest::SetExperimentVariant("ios_notif_prompt", 2);
    int opened = 0;
    PushNotificationManager::GetLinks().goToSettings = [&opened] { ++opened; };
    // Has to come before the offer, because the tap on Yes sets the same mark, as the check
    // further down confirms.
    if (GetParam().acceptedBefore) GameSettings::MarkPushNotificationPopupYesSelected();
    GameSettings::UpdateFirstLoginTime(GetParam().firstLogin);
    // Emptied here so that a "yes" found later can only come from this offer.
    XTracker::GetTracker()->ClearLoggedCounts();
    ASSERT_TRUE(offer(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT, true));
    EXPECT_EQ(opened, GetParam().opensSettings ? 1 : 0);
    EXPECT_TRUE(GameSettings::HasPushNotificationPopupYesSelected());
    bool trackedYes = false;
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts())
        trackedYes = trackedYes || (count.counter == "ios_notif_prompt" && count.kingdom == "draw_guess" &&
                                    count.phylum == "yes");
    EXPECT_TRUE(trackedYes);
    // The link refers to the local counter, so the defaults must be back before that counter goes
    // out of scope.
    PushNotificationManager::GetLinks() = PushNotificationManager::Links();
}

// The first and last cases differ only in the first login, so the border between old and new
// players lies somewhere from 1400000000 to 1500000000. AcceptedBefore has the later time, which
// shows that an earlier Yes is enough by itself.
INSTANTIATE_TEST_SUITE_P(Players, PushPromptSettingsTest,
                         ::testing::Values(SettingsCase{"NewPlayer", false, 1500000000, false},
                                           SettingsCase{"AcceptedBefore", true, 1500000000, true},
                                           SettingsCase{"FirstLoginBeforeTheNewVersion", false, 1400000000,
                                                        true}),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// The callback runs while the prompt is still handling the tap, so the prompt is taken out of the
// scene in the middle of its own code. What it does after the callback must cope with having been
// removed already.
TEST_F(PushPromptTest, AYesCallbackThatRemovesThePromptDoesNotCrashAndClosesIt) {
    // Show is called directly, past the manager, so neither the experiment variant nor the prompt
    // count plays a part.
    AuthenticatePushNotificationPopup::Show(PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ, [this](void*) {
        if (Node* shown = scene()->getChildByTag(AuthenticatePushNotificationPopup::kTag))
            shown->removeFromParent();
    });
    stepFrame();
    ASSERT_NE(prompt(), nullptr);
    const Vec2 yes = CentreOf(prompt()->getBuilder()->GetYesButton());
    tap(yes.x, yes.y);
    stepFrame();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(AuthenticatePushNotificationPopup::IsShown());
}

TEST_F(PushPromptTest, AStoredTokenReplansTheRemindersOneKindEveryHalfSecondThenStops) {
    std::vector<std::pair<int, int>> steps;
    // Declared outside the loop so that the link can record during which update each step arrived.
    int tick = 0;
    PushNotificationManager::GetLinks().replanReminders = [&](int step) { steps.emplace_back(tick, step); };
    GameSettings::SetIsLoggedIn(true);
    PushNotificationManager::Init();
    Notifications::SetRemoteNotificationToken("linux-d");
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Twelve updates of half a second are more than six steps need, so a seventh step would show
    // up in the size check. If the first step comes at tick 2, the rest must come at ticks 3 to 7
    // and the last five updates must add nothing.
    for (tick = 1; tick <= 12; ++tick) scheduler->update(0.5f);
    // The engine's timer starts counting at its first frame: one kind each half second from then on.
    ASSERT_EQ(steps.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(steps[i].second, i + 1);
        EXPECT_EQ(steps[i].first, steps[0].first + i) << "step " << i + 1;
    }
    GameSettings::SetIsLoggedIn(false);
    PushNotificationManager::GetLinks() = PushNotificationManager::Links();
}

}  // namespace
