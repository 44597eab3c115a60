// Every kind of share from the logged-in main screen: the choice popup, the share sheet stand-in with
// its screenshot, the social post with its caption editor and answers, the app invite, and one share at
// a time with each caller answered at most once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FacebookImpl.h"
#include "GameSettings.h"
#include "GraphSocialPlugin.h"
#include "MainScreenFixture.h"
#include "NativeShare.h"
#include "ShareMessagePopup.h"
#include "SocialPlugin.h"
#include "SocialShareHelper.h"
#include "SocialSharePopup.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/ui/PopupTypes.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"

namespace gametest {
namespace {

// These tests drive shares from the logged-in main screen by replacing two outside edges: the
// screen capture with its clock, and the social plug-in. A share started through the fixture
// appends its reply to one list, so both the order and the number of replies can be checked. Work
// finishes on later frames, so a test pumps frames until a reply or post appears before it looks
// at files, counters or popups. One group of tests swaps the scripted plug-in for the graph
// plug-in and talks to the loopback server instead. Share state outlives a single test, so it is
// reset before and after each one.
constexpr long long kShotTime = 1700000123;

class SocialShareTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        SocialShareHelper::Reset();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        // The next drawn frame, as the engine would capture it: a small picture written to the path.
        SocialShareHelper::GetLinks().now = [] { return kShotTime; };
        // Popup visibility is noted when the capture is requested, not when the picture is
        // written, because that is the moment a popup could still end up in the shot. The picture
        // itself is written from a scheduled function, so callers get their answer only after a
        // frame is pumped. The callback and path are copied into that function because it runs
        // after this one has returned.
        SocialShareHelper::GetLinks().captureScreen = [this](SocialShareHelper::ScreenShotDone done,
                                                             const std::string& path) {
            ++captures;
            popupShownAtCapture = TopPopup() != nullptr && TopPopup()->isVisible();
            cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread([done, path] {
                cocos2d::Image image;
                // 4 by 4 pixels with 4 bytes each, so 64 bytes in one flat colour.
                std::vector<unsigned char> pixels(4 * 4 * 4, 200);
                // The file is written only if the image could be built, and a failure of either
                // step reaches the callback as false.
                const bool ok = image.initWithRawData(pixels.data(), pixels.size(), 4, 4, 8) &&
                                image.saveToFile(path, false);
                done(ok, path);
            });
        };
    }
    // The plug-in is a member of this fixture, so it is uninstalled here, before the fixture and
    // the plug-in with it are destroyed.
    void TearDown() override {
        SocialShareHelper::Reset();
        // Putting default links back drops the capture function, which holds a pointer to this
        // fixture and would dangle in the next test.
        SocialShareHelper::GetLinks() = SocialShareHelper::Links();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
        MainScreenFixture::TearDown();
    }
    // Sets the logged-in state straight on the scripted plug-in with publishing already granted,
    // so the share under test starts without a login round trip.
    void SocialLogin() {
        plugin.loggedIn = true;
        plugin.granted = {"public_profile", "user_friends", "publish_actions"};
    }
    // Replies are kept in order of arrival. A refused share adds "error", a completed sheet adds
    // an empty string, and a post adds the text the plug-in gave.
    void Share(SocialShareType type) {
        SocialShareHelper::DoSocialShare(type,
                                         [this](const std::string& result) { answers.push_back(result); });
    }
    // The choice popup and the caption editor are both found under this tag, so the casts below
    // tell them apart. A null from either cast can mean no popup or a popup of the other type.
    static cocos2d::Node* TopPopup() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10);
    }
    SocialSharePopup* Choice() const { return dynamic_cast<SocialSharePopup*>(TopPopup()); }
    ShareMessagePopup* Editor() const { return dynamic_cast<ShareMessagePopup*>(TopPopup()); }
    // Reads the file afresh on each call. If nothing was shared and the file does not exist, the
    // stream fails to open and the result is empty.
    std::vector<std::string> SharedLines() const {
        std::ifstream in(cocos2d::FileUtils::getInstance()->getWritablePath() +
                         NativeShare::kSharedLinksFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    int FilesInShareFolder() const {
        const std::string folder =
            cocos2d::FileUtils::getInstance()->getWritablePath() + SocialShareHelper::kScreenShotFolder;
        // Iterating a folder that does not exist would throw, so a missing folder counts as zero
        // files.
        if (!std::filesystem::exists(folder)) return 0;
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                              std::filesystem::directory_iterator()));
    }
    int Counted(const char* kingdom, const char* phylum, const char* className) const {
        int count = 0;
        // Each comparison chain yields 0 or 1, so the sum is the number of logged entries that
        // match in all four fields.
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts())
            count += call.counter == "native_share" && call.kingdom == kingdom && call.phylum == phylum &&
                     call.className == className;
        return count;
    }
    // Builds the link suffix that carries the player's id; a user id of 42 gives "?label=42".
    std::string Label() const { return "?label=" + std::to_string(a.userId); }
    // The choice popup's answer, as a tap on its left ("facebook") or right ("more") button reports it.
    void Choose(_typeofSubMenuItemAction action) {
        // A failed assertion here leaves only this helper, and the calling test carries on with
        // its next line.
        ASSERT_NE(Choice(), nullptr);
        Choice()->OnClickHandler(-1, action, nullptr, nullptr);
        PumpFrames(2);
    }

    ScriptedSocialPlugin plugin;
    std::vector<std::string> answers;
    int captures = 0;
    // Stays false if no capture was requested, so it says something about popups only in a test
    // where a capture took place.
    bool popupShownAtCapture = false;
};

// With no social login there is nothing to choose between, so the share goes straight to capture
// and sheet, and the choice popup must not appear.
TEST_F(SocialShareTest, ATimedModeShareWithoutTheSocialNetworkGoesToTheSheetWithANewPicture) {
    LogIn();
    Share(SocialShareBlitzQuiz);
    ASSERT_TRUE(PumpUntil([this] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{""});
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(Choice(), nullptr);
    const std::vector<std::string> lines = SharedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/guess" + Label()), std::string::npos);
    EXPECT_NE(lines[0].find("native_share/" + std::to_string(kShotTime) + ".png"), std::string::npos);
    EXPECT_EQ(Counted("blitz_quiz", "share_result", "success"), 1);
    EXPECT_EQ(FilesInShareFolder(), 1);
    EXPECT_FALSE(SpinnerShown());
}

TEST_F(SocialShareTest, TheChoiceComesAfterATenthOfASecondAndMoreOpensTheSheet) {
    LogIn();
    SocialLogin();
    Share(SocialShareGuess);
    PumpFrames(1);
    EXPECT_EQ(Choice(), nullptr);
    // The popup waits on game time, not on frames: one frame after the share it is still absent,
    // and moving the clock by 0.1 seconds brings it up.
    Tick(0.1f);
    PumpFrames(2);
    ASSERT_NE(Choice(), nullptr);
    EXPECT_EQ(Choice()->getLocalZOrder(), 10);
    // Asking again while the choice is out changes nothing and is refused.
    Share(SocialShareGuess);
    EXPECT_EQ(answers, std::vector<std::string>{"error"});
    Choose(kActionYes);
    // The refusal of the second request is already the first entry, so the sheet's own answer is
    // the second one to wait for.
    ASSERT_TRUE(PumpUntil([this] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), "");
    EXPECT_EQ(Counted("guess", "pop_up", "more"), 1);
    // The choice has to be gone or hidden before the capture is asked for, or the shared picture
    // would show it.
    EXPECT_FALSE(popupShownAtCapture);
    EXPECT_EQ(SharedLines().size(), 1u);
    EXPECT_EQ(Choice(), nullptr);
}

// The name becomes the test's suffix, and the caption is the text the editor must hold before the
// player changes it.
struct PostCase {
    const char* name;
    SocialShareType type;
    const char* caption;
};

class SocialPostTest : public SocialShareTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(SocialPostTest, FacebookOpensTheEditorAndConfirmingPostsOnce) {
    LogIn();
    SocialLogin();
    Share(GetParam().type);
    PumpFrames(1);
    Tick(0.1f);
    PumpFrames(2);
    // In the choice popup this action is the Facebook button, while in the editor the same action
    // cancels and kActionYes confirms.
    Choose(kActionNo);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->getMessageText(), GetParam().caption);
    Editor()->setMessageText("look at this");
    Editor()->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !plugin.shares.empty(); }));
    EXPECT_EQ(plugin.shares[0].title, "look at this");
    EXPECT_TRUE(cocos2d::FileUtils::getInstance()->isFileExist(plugin.shares[0].imagePath));
    // The plug-in does not answer by itself, so the test plays the network's reply through the
    // listener. Until then the post stays open.
    ScriptedSocialPlugin::CurrentListener()->onSharedSuccess("postId=9");
    PumpFrames(2);
    EXPECT_EQ(plugin.shares.size(), 1u);
    EXPECT_EQ(answers, std::vector<std::string>{"postId=9"});
    EXPECT_FALSE(ShowsError("errors.facebook_login_failed"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocialPostTest,
                         ::testing::Values(PostCase{"Guess", SocialShareGuess, "#sketchara"},
                                           PostCase{"SentDrawing", SocialShareSentDrawingChoice,
                                                    "I drew this. Can you guess it?"}),
                         [](const ::testing::TestParamInfo<PostCase>& info) { return info.param.name; });

// The failed flag selects which listener callback delivers the answer. An empty error means that
// neither of the two error texts may be shown.
struct PostAnswerCase {
    const char* name;
    const char* answer;
    bool failed;
    const char* error;
};

class PostAnswerTest : public SocialShareTest, public ::testing::WithParamInterface<PostAnswerCase> {};

TEST_P(PostAnswerTest, TheAnswerShowsItsErrorAndReachesTheCallerOnce) {
    const PostAnswerCase& c = GetParam();
    LogIn();
    SocialLogin();
    // This kind skips the choice popup: with a social login the editor is already open when the
    // call returns, so no frame is pumped before the check.
    Share(SocialShareSentDrawingSocialNetwork);
    ASSERT_NE(Editor(), nullptr);
    Editor()->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !plugin.shares.empty(); }));
    if (c.failed) {
        ScriptedSocialPlugin::CurrentListener()->onSharedFailed(c.answer);
    } else {
        ScriptedSocialPlugin::CurrentListener()->onSharedSuccess(c.answer);
    }
    PumpFrames(3);
    EXPECT_EQ(answers, std::vector<std::string>{c.answer});
    // Both texts are checked in each case, so showing the wrong error fails as well as showing
    // none. For "cancel" the permission text must be shown and the login text must not; for
    // "postId=9" the empty error equals neither key.
    for (const char* key : {"errors.fb_permission_refused", "errors.facebook_login_failed"})
        EXPECT_EQ(ShowsError(key), std::string(c.error) == key) << key;
    EXPECT_FALSE(SpinnerShown());
    EXPECT_FALSE(SocialShareHelper::IsSharing());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PostAnswerTest,
    ::testing::Values(PostAnswerCase{"PostId", "postId=9", false, ""},
                      PostAnswerCase{"Gesture", "completionGesture", false, ""},
                      PostAnswerCase{"Cancel", "cancel", true, "errors.fb_permission_refused"},
                      PostAnswerCase{"Cancelled", "cancelled", true, "errors.fb_permission_refused"},
                      PostAnswerCase{"NoPublish", "(#200) requires publish_actions", true,
                                     "errors.fb_permission_refused"},
                      PostAnswerCase{"Oops", "oops", true, "errors.facebook_login_failed"},
                      PostAnswerCase{"Empty", "", false, ""}),
    [](const ::testing::TestParamInfo<PostAnswerCase>& info) { return info.param.name; });

// The same answers as the loopback graph gives them to this platform's plug-in: a social login for
// sharing, the publish permission asked for, the caption editor, the photo posted over HTTP.
struct GraphPostCase {
    const char* name;
    // What the graph's share dialog answers; nullopt: it posts.
    std::optional<std::string> dialogAnswer;
    // The player declines publishing, so the share ends before the caption editor opens.
    bool publishRefused;
    // The photo upload gets a server error, so the share fails after the editor was confirmed but
    // before the dialog.
    bool graphFails;
    const char* error;
};

class GraphPostAnswerTest : public SocialShareTest, public ::testing::WithParamInterface<GraphPostCase> {
protected:
    static constexpr char kSharer[] = "100000000000007";

    // Gives the loopback graph one user, whose id the test later waits for as proof that the
    // social login went through.
    void Configure(gameserver::Options& serverOptions) override {
        serverOptions.socialGraph =
            std::string(R"({"users":[{"id":")") + kSharer + R"(","login":"sharer","name":"Sam Share"}]})";
    }
    // The base set-up has to run first because the graph address is built from the running server.
    // The environment is set before the plug-in is created, so the values are there whenever it
    // reads them.
    void SetUp() override {
        SocialShareTest::SetUp();
        env.push_back(std::make_unique<ScopedEnv>("CC_GRAPH_URL", (server->BaseURL() + "graph").c_str()));
        env.push_back(std::make_unique<ScopedEnv>("CC_SOCIAL_USER", "sharer"));
        graph = std::make_unique<GraphSocialPlugin>();
        SocialPlugin::Install(graph.get());
    }
    // The plug-in is uninstalled before it is freed, so the installed pointer never refers to a
    // destroyed object.
    void TearDown() override {
        SocialPlugin::Install(nullptr);
        graph.reset();
        SocialShareTest::TearDown();
    }
    // The fixed clock makes the file name predictable: the picture is 1700000123.png in the
    // screenshot folder. The string is built with an explicit length because PNG data contains
    // zero bytes.
    std::string PostedFile() const {
        const std::string path = cocos2d::FileUtils::getInstance()->getWritablePath() +
                                 SocialShareHelper::kScreenShotFolder + std::to_string(kShotTime) + ".png";
        const cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(path);
        return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    }

    std::unique_ptr<GraphSocialPlugin> graph;
};

TEST_P(GraphPostAnswerTest, TheGraphsAnswerShowsItsErrorAndReachesTheCallerOnce) {
    const GraphPostCase& c = GetParam();
    LogIn();
    // The invite is used here only for its side effect of logging in to the social network. Its
    // own answer is ignored, and the share must wait until the user id has arrived.
    FacebookImpl::GetInstance()->InviteForEmailUsers([](const std::string&) {});
    ASSERT_TRUE(PumpUntil([] { return FacebookImpl::GetInstance()->GetUserID() == kSharer; }));
    gameserver::SocialGraph& network = server->GetSocialGraph();
    network.SetDialogAnswer(c.dialogAnswer);
    if (c.publishRefused) network.Decline(kSharer, "publish_actions");
    if (c.graphFails) {
        gameserver::Fault fault;
        fault.kind = gameserver::FaultKind::ServerError;
        fault.path = "graph/me/photos";
        server->GetFaults().Add(fault);
    }
    Share(SocialShareSentDrawingSocialNetwork);
    // A declined permission ends the share without an editor, so waiting for one would only time
    // out.
    if (!c.publishRefused) {
        ASSERT_TRUE(PumpUntil([this] { return Editor() != nullptr; }));
        Editor()->setMessageText("hi");
        Editor()->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    }
    ASSERT_TRUE(PumpUntil([this] { return !answers.empty(); }));
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(3);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<gameserver::SocialGraph::Post> posts = network.Posts();
    // A dialog answer must reach the caller unchanged. For the refused permission and the failed
    // upload only the number of answers and the error shown are checked, not the text.
    if (c.dialogAnswer) {
        EXPECT_EQ(answers[0], *c.dialogAnswer);
    }
    // Of the listed cases only "Posted" meets this condition; in the others the network must hold
    // no post.
    if (!c.dialogAnswer && !c.publishRefused && !c.graphFails) {
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(answers[0], "postId=" + posts[0].id);
        EXPECT_EQ(posts[0].caption, "hi");
        EXPECT_EQ(posts[0].photo, PostedFile());
    } else {
        EXPECT_TRUE(posts.empty());
    }
    // The upload comes before the dialog, so a refusal or a failed upload leaves no dialog
    // recorded, while a cancelled dialog still counts as one.
    EXPECT_EQ(network.Dialogs().size(), c.publishRefused || c.graphFails ? 0u : 1u);
    for (const char* key : {"errors.fb_permission_refused", "errors.facebook_login_failed"})
        EXPECT_EQ(ShowsError(key), std::string(c.error) == key) << key;
    EXPECT_FALSE(SpinnerShown());
    EXPECT_FALSE(SocialShareHelper::IsSharing());
}

// "Empty" holds an empty string, which is a real dialog answer and leaves no post, whereas nullopt
// lets the dialog post.
INSTANTIATE_TEST_SUITE_P(
    Answers, GraphPostAnswerTest,
    ::testing::Values(
        GraphPostCase{"Posted", std::nullopt, false, false, ""},
        GraphPostCase{"Gesture", std::string("completionGesture"), false, false, ""},
        GraphPostCase{"Cancel", std::string("cancel"), false, false, "errors.fb_permission_refused"},
        GraphPostCase{"Cancelled", std::string("cancelled"), false, false, "errors.fb_permission_refused"},
        GraphPostCase{"PublishRefused", std::nullopt, true, false, "errors.fb_permission_refused"},
        GraphPostCase{"Oops", std::string("oops"), false, false, "errors.facebook_login_failed"},
        GraphPostCase{"GraphError", std::nullopt, false, true, "errors.facebook_login_failed"},
        GraphPostCase{"Empty", std::string(), false, false, ""}),
    [](const ::testing::TestParamInfo<GraphPostCase>& info) { return info.param.name; });

// Cancelling is silent: the caller gets no answer at all, yet the share must be released or later
// ones would be refused.
TEST_F(SocialShareTest, CancellingTheEditorPostsNothingAndFreesTheNextShare) {
    LogIn();
    SocialLogin();
    Share(SocialShareSentDrawingSocialNetwork);
    ASSERT_NE(Editor(), nullptr);
    Editor()->OnClickHandler(-1, kActionNo, nullptr, nullptr);
    PumpFrames(3);
    EXPECT_TRUE(plugin.shares.empty());
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(SocialShareHelper::IsSharing());
}

TEST_F(SocialShareTest, APostLoggedOutOfTheGameSaysItCannotShare) {
    LogIn();
    SocialLogin();
    // Only the game login is taken away; the social login stays, so the error must come from the
    // game's own check.
    GameSettings::SetIsLoggedIn(false);
    Share(SocialShareSentDrawingSocialNetwork);
    PumpFrames(3);
    EXPECT_TRUE(ShowsError("weekly_challenge.fb_share.error"));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(plugin.shares.empty());
}

// The sheet value goes into the environment and decides how the sheet ends. A cancelled sheet
// answers "error" and writes no line.
struct InviteSheetCase {
    const char* name;
    const char* sheet;
    const char* result;
    bool shared;
};

class InviteSheetTest : public SocialShareTest, public ::testing::WithParamInterface<InviteSheetCase> {};

TEST_P(InviteSheetTest, AnInviteGoesToTheSheetWithoutAPicture) {
    const InviteSheetCase& c = GetParam();
    ScopedEnv sheet("CC_SHARE_SHEET", c.sheet);
    LogIn();
    Share(SocialShareInvite);
    // A double tap: the second share is refused, one sheet opens.
    Share(SocialShareInvite);
    // The refused second tap answers at once while the first share is still waiting for its sheet,
    // so "error" comes first and the sheet's result second.
    ASSERT_TRUE(PumpUntil([this] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0], "error");
    EXPECT_EQ(answers[1], c.result);
    EXPECT_EQ(captures, 0);
    const std::vector<std::string> lines = SharedLines();
    ASSERT_EQ(lines.size(), c.shared ? 1u : 0u);
    // The sheet's line ends with the link it received.
    if (!lines.empty()) {
        // Fields are separated by tabs, so the text after the last tab is the link. With no tab,
        // rfind gives npos, adding 1 wraps to 0, and the whole line is compared.
        EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1), SocialShareHelper::GetNativeShareURL(SocialShareInvite, true));
    }
    EXPECT_NE(SocialShareHelper::GetNativeShareURL(SocialShareInvite, true).find("/inv" + Label()),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sheets, InviteSheetTest,
                         ::testing::Values(InviteSheetCase{"Completed", "complete", "", true},
                                           InviteSheetCase{"Cancelled", "cancel", "error", false}),
                         [](const ::testing::TestParamInfo<InviteSheetCase>& info) {
                             return info.param.name;
                         });

TEST_F(SocialShareTest, TheAppInviteAndTheGameItselfAnswerNothing) {
    LogIn();
    Share(SocialShareFacebookInvite);
    PumpFrames(2);
    // Without the social network the invite logs in for inviting.
    EXPECT_EQ(plugin.loginPermissions.size(), 1u);
    EXPECT_TRUE(FacebookImpl::GetInstance()->IsRequestedForInvite());
    // Neither value starts a share: the sharing flag is read right after the call, before a frame
    // could have ended one.
    for (SocialShareType type : {SocialShareGame, static_cast<SocialShareType>(8)}) {
        Share(type);
        EXPECT_FALSE(SocialShareHelper::IsSharing());
    }
    EXPECT_NE(SocialShareHelper::GetNativeShareURL(SocialShareGame, false).find("/sketchara"),
              std::string::npos);
    PumpFrames(3);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(SharedLines().empty());
}

TEST_F(SocialShareTest, ACallerThatLeftHearsNothingWhenItsSheetAnswers) {
    LogIn();
    Share(SocialShareInvite);
    // Forgetting the callback does not stop the share. The sheet still opens and writes its line,
    // and only the answer to the caller is dropped.
    SocialShareHelper::ForgetCallback();
    PumpFrames(4);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(SharedLines().size(), 1u);
    EXPECT_FALSE(SpinnerShown());
}

// Both requests are made before a frame is pumped, so the second finds the first still pending and
// joins it. One capture then serves both callbacks with the same path, and one file is left in the
// folder.
TEST_F(SocialShareTest, ACaptureAskedForDuringAnotherAnswersBothWithOneFile) {
    LogIn();
    std::vector<std::string> paths;
    SocialShareHelper::SaveScreenShot(
        [&paths](bool ok, const std::string& path) { paths.push_back(ok ? path : ""); });
    SocialShareHelper::SaveScreenShot(
        [&paths](bool ok, const std::string& path) { paths.push_back(ok ? path : ""); });
    ASSERT_TRUE(PumpUntil([&paths] { return paths.size() == 2; }));
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_EQ(SocialShareHelper::GetScreenShotFileName(), paths[0]);
    EXPECT_EQ(FilesInShareFolder(), 1);
}

}  // namespace
}  // namespace gametest
