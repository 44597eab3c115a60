/*
 * Opens the popup that follows a sent drawing, taps it, steps frames and checks the game state,
 * event payments, ads, saved pictures and spinner left behind. A base template swaps the hooks of
 * the program's shared objects for lambdas over its own members, so a test sets a member, acts and
 * reads the result back. Derived fixtures reuse it for window sizes, photo permissions and shares
 * still out when the popup goes. Those shared objects outlive a test, so tear-down puts them back.
 * The experiment variant, a pending badge and the screenshot have to be in place before open().
 */
#include "PanelFixture.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include <rapidjson/document.h>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "AdManager.h"
#include "BadgeDictionary.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "KDFileUtils.h"
#include "LocalizationManager.h"
#include "NativeShare.h"
#include "PermissionRequester.h"
#include "ShareMessagePopup.h"
#include "SocialPlugin.h"
#include "SocialShareHelper.h"
#include "Spinner.h"
#include "StandInAds.h"
#include "WordListBuilder.h"
#include "base/Scheduler.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/StandInVideos.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/Popup.h"
#include "game/ui/PopupTypes.h"
#include "game/view/panels/SentDrawingPopup.h"
#include "platform/FileUtils.h"
#include "support/AsyncTasks.h"
#include "support/ScopedEnv.h"

using panelstest::PanelFixture;

namespace {

// The label under the node showing exactly this text, or null.
cocos2d::Label* findLabel(cocos2d::Node* node, const std::string& text) {
    // The node itself is tested before its children, depth first, so with equal texts the first in
    // child order is returned. The node must not be null, because its children are read without a
    // check.
    if (auto* label = dynamic_cast<cocos2d::Label*>(node); label && label->getString() == text) return label;
    for (cocos2d::Node* child : node->getChildren())
        if (cocos2d::Label* found = findLabel(child, text)) return found;
    return nullptr;
}

bool showsText(cocos2d::Node* node, const std::string& text) {
    return findLabel(node, text) != nullptr;
}

// The fixture underneath is a parameter so that the plain tests and the window-parameterised ones
// share this set-up. Its members are reached through this->, since names from a dependent base are
// not found by plain lookup in a template.
template <class Base>
class SentDrawingPopupBase : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // The old path is read before it is replaced, for TearDown to restore. The new one ends in
        // a slash because file names are appended to it directly.
        savedWritable = cocos2d::FileUtils::getInstance()->getWritablePath();
        cocos2d::FileUtils::getInstance()->setWritablePath(writable.path() + "/");
        setShareExperiment(0);
        ErrorPopup::ResetQueue();
        SocialShareHelper::Reset();
        KDFileUtils::setPermissions(true);
        GameDataManager::GetInstance()->SetActiveGameID("");
        SentDrawingPopup::Links& links = SentDrawingPopup::GetLinks();
        // The lambdas read the members when they are called, so a test can set them after SetUp.
        // An id of -1 stands for no event drawing, and finished words alone are not enough.
        links.eventWordsCompleted = [this] { return eventDrawingId != -1 && eventWordsDone; };
        links.takeEventDrawingReward = [this] {
            // Taking the reward clears the id, so a later eventWordsCompleted() answers false: 7
            // becomes -1 and the 250 cannot be earned again.
            eventDrawingId = -1;
            return 250;
        };
        // Payments are listed and not summed, so a double payment would show up as two entries.
        links.payEventReward = [this](int reward) { paid.push_back(reward); };
        states = std::make_unique<panelstest::NotificationLog>(
            std::vector<std::string>{GameboardNotificationNames::ModelStateChange});
        // The turn's interstitial, loaded before the popup shows.
        AdManager::PreloadInterstitial(AD_SOURCE_DRAW_GUESS);
        // One frame gives the preload, set below to take 0 seconds, its chance to finish.
        this->frames(1);
    }
    void TearDown() override {
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        states.reset();
        // Assigning fresh Links drops the lambdas that captured this fixture. Left in place, they
        // would point at a destroyed object during the next test.
        SentDrawingPopup::GetLinks() = SentDrawingPopup::Links();
        gametest::CloseStandInAds();
        AdManager::Reset();
        Spinner::DestroyInstance();
        ErrorPopup::ResetQueue();
        SocialShareHelper::Reset();
        SocialShareHelper::GetLinks() = SocialShareHelper::Links();
        setShareExperiment(0);
        Base::TearDown();
        // The path goes back last, so whatever the base's tear-down may write still lands in the
        // temporary folder, which lives until the fixture object is destroyed.
        cocos2d::FileUtils::getInstance()->setWritablePath(savedWritable);
    }
    // The defaults are loaded first and an answer in the server's form is laid over them; variant
    // 2 gives {"share_after_drawing":{"variant":2}}. The manager is shared between tests, which is
    // why SetUp and TearDown both go back to 0.
    static void setShareExperiment(int variant) {
        SetupDefaultExperiments();
        rapidjson::Document data;
        data.Parse(("{\"share_after_drawing\":{\"variant\":" + std::to_string(variant) + "}}").c_str());
        ExperimentManager::getInstance()->parseRPOXCallResponse(data);
    }
    // The scene holds the reference and the member is a plain pointer, so it must not be used once
    // the popup has left the scene. The four steps of 0.05 s let 0.2 s pass. A failed assertion
    // here ends this helper but not the calling test.
    void open() {
        popup = SentDrawingPopup::create();
        ASSERT_NE(popup, nullptr);
        this->scene()->addChild(popup, SentDrawingPopup::kZOrder, SentDrawingPopup::kTag);
        this->frames(4, 0.05f);  // past the zoom-in
    }
    bool shown() const { return this->scene()->getChildByTag(SentDrawingPopup::kTag) != nullptr; }
    // The row is found by its localised text, so the position follows the layout. If the label is
    // missing the test is marked as failed and goes on with the point (0, 0) instead of reading
    // through null.
    cocos2d::Vec2 okayRow() const {
        cocos2d::Label* okay =
            findLabel(popup, LocalizationManager::GetInstance()->GetLanguageString("drawing_sent_menu.okay"));
        EXPECT_NE(okay, nullptr);
        return okay ? PanelFixture::centre(okay) : cocos2d::Vec2();
    }
    // A screenshot file as the drawing turn leaves it, through the helper's own capture.
    void takeScreenShot() {
        // The flag is set by the callback whatever its success argument says, so the final
        // assertion proves that an answer came, not that the file is good. Ten rounds are the
        // limit, so a capture without an answer fails here instead of hanging.
        bool done = false;
        SocialShareHelper::SaveScreenShot([&](bool, const std::string&) { done = true; });
        // The picture is taken at a drawn frame and written on the pool's file worker; its answer comes
        // at the frame after the write.
        for (int i = 0; i < 10 && !done; ++i) {
            this->frames(1);
            cctest::finishQueuedTasks(cocos2d::AsyncTaskPool::TaskType::TASK_IO);
        }
        ASSERT_TRUE(done);
    }
    // The drawn word was the last one missing from a badge (the sweets' "donut"), as the word choice
    // finds when the word is taken.
    void completeABadge() {
        const std::string list = BadgeDictionary::GetBadgeFilePath();
        // Cutting the path at its last slash leaves the folder, which has to exist before the list
        // is written into it.
        cocos2d::FileUtils::getInstance()->createDirectory(list.substr(0, list.rfind('/')));
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(list, "en_us", error)) << error;
        // The hook hands out a pointer to the fixture's map, so the mask written after Load() is
        // still seen by the check below.
        BadgeDictionary::GetLinks().userMasks = [this] { return &badgeMasks; };
        BadgeDictionary::GetInstance()->Load();
        // Bits 0 and 1 are set and the bit for "donut" is not, so that word completes the set and
        // the check answers with 2, the key used here.
        badgeMasks[2] = 0b011;
        ASSERT_EQ(BadgeDictionary::GetInstance()->CheckForNewBadgePending("donut"), 2);
    }
    // Looks for drawing_1.png up to drawing_9.png and counts those present; a gap in the numbers
    // does not stop the count, and a tenth picture would not be seen.
    int picturesSaved() const {
        int count = 0;
        for (int n = 1; n < 10; ++n)
            count += cocos2d::FileUtils::getInstance()->isFileExist(KDFileUtils::GetPicturesDirectory() +
                                                                    "drawing_" + std::to_string(n) + ".png");
        return count;
    }

    cctest::TempFolder writable;
    std::string savedWritable;
    SentDrawingPopup* popup = nullptr;
    std::unique_ptr<panelstest::NotificationLog> states;
    // The turn's full-screen ads on the scene.
    int ads() const {
        // Only the scene's direct children are compared by name; each match adds 1, because the
        // comparison's bool converts to a number.
        int shown = 0;
        for (cocos2d::Node* child : this->scene()->getChildren()) shown += child->getName() == StandInAds::kAdName;
        return shown;
    }

    // The free edition, whose turns end with an ad.
    gametest::AdsSetting freeEdition{"CC_EDITION", "free"};
    // As members, these settings are constructed before SetUp runs, so the preload there already
    // finds them.
    gametest::AdsSetting adsAnswer{"CC_ADS", "complete"};
    gametest::AdsSetting loadAtOnce{"CC_ADS_LOAD_SECONDS", "0"};
    int eventDrawingId = -1;
    bool eventWordsDone = false;
    std::vector<int> paid;
    // Badge number to a bit mask of its words; it stays empty unless completeABadge() fills it.
    std::map<uint32_t, uint8_t> badgeMasks;
};

using SentDrawingPopupTest = SentDrawingPopupBase<PanelFixture>;

// One experiment variant with the layout expected from it. The save icon is expected at two thirds
// of the width beside a visible share icon, and in the middle when it stands alone.
struct IconCase {
    const char* name;
    int variant;
    bool shareVisible;
    float saveX;  // in widths of the visible part
};

class SentDrawingPopupIcons : public SentDrawingPopupTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(SentDrawingPopupIcons, SitInTheBottomStripByMode) {
    // The variant is set before open(), replacing the 0 from SetUp, so that the popup is built
    // under it.
    setShareExperiment(GetParam().variant);
    open();
    EXPECT_EQ(popup->getShareIcon()->isVisible(), GetParam().shareVisible);
    // The share icon's place is checked even when it is hidden. With an origin of 0 and a visible
    // width of 480 it is expected at 160, and the save icon at 320, or at 240 when alone.
    EXPECT_FLOAT_EQ(centre(popup->getShareIcon()).x, origin().x + visible().width / 3.0f);
    EXPECT_FLOAT_EQ(centre(popup->getSaveIcon()).x, origin().x + visible().width * GetParam().saveX);
    EXPECT_TRUE(
        showsText(static_cast<cocos2d::Node*>(popup->getPopupBuilder()->GetPopup()),
                  LocalizationManager::GetInstance()->GetLanguageString(
                      GetParam().variant == 2 ? "drawing_sent_menu.share_it" : "drawing_sent_menu.okay")));
}

// An unknown variant, -1, is expected to look like variant 0. The names become part of the test
// names, where GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, SentDrawingPopupIcons,
                         ::testing::Values(IconCase{"Standard", 0, true, 2.0f / 3},
                                           IconCase{"UnknownVariant", -1, true, 2.0f / 3},
                                           IconCase{"ShareModeWithoutSocialLogin", 2, false, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

using SentDrawingPopupWindows = SentDrawingPopupBase<panelstest::PanelWindowTest>;

// The icons and their captions lie in the window, on the strip along its bottom edge; a tap at the save
// icon's centre saves the drawing and one at the okay row's centre moves on.
TEST_P(SentDrawingPopupWindows, IconsAndRowsLieInTheWindowAndActOnATapAtTheirCentres) {
    drawFramesSeen();
    // The save tap further down copies this file, so it has to exist first; without one the save
    // ends in an error and no picture.
    takeScreenShot();
    open();
    for (cocos2d::Sprite* icon : {popup->getShareIcon(), popup->getSaveIcon()}) {
        const cocos2d::Rect box = worldBox(icon);
        EXPECT_TRUE(inWindow(box)) << box.origin.x << ", " << box.origin.y;
        // The icon's lower edge must lie in the bottom tenth: at a visible height of 1000 and an
        // origin of 0, no higher than 100.
        EXPECT_LE(box.getMinY(), origin().y + visible().height / 10) << "on the strip";
        // This has to be an assertion that stops the test, since the next line takes child 0
        // without looking.
        ASSERT_EQ(icon->getChildrenCount(), 1);
        EXPECT_TRUE(inWindow(worldBox(icon->getChildren().at(0)))) << "its caption";
    }
    // A std::function held by name lets the lambda call itself. Empty labels are passed over, as
    // they show nothing that could stick out of the window.
    std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* n) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(n); label && !label->getString().empty()) {
            const cocos2d::Rect box = worldBox(label);
            EXPECT_TRUE(inWindow(box)) << label->getString() << " at " << box.origin.x << ", " << box.origin.y;
        }
        for (cocos2d::Node* c : n->getChildren()) walk(c);
    };
    walk(popup);
    tapAt(okayRow());
    EXPECT_EQ(states->count, 1);
    gametest::CloseStandInAds();  // the turn's ad, over everything
    // Time for the first popup to zoom out before open() adds another under the same tag and
    // replaces the pointer.
    frames(4, 0.05f);
    open();
    tapAt(centre(popup->getSaveIcon()));
    EXPECT_EQ(picturesSaved(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, SentDrawingPopupWindows, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         panelstest::windowTestName);

TEST_F(SentDrawingPopupTest, OkayGoesToTheMainScreenWithTheTurnsAdAndLeavesAfterTheZoom) {
    open();
    tapAt(okayRow());
    // State and ad are checked before more frames run, so the tap itself has to cause them and not
    // the end of the zoom.
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(states->count, 1);
    EXPECT_EQ(ads(), 1);
    EXPECT_TRUE(shown()) << "it zooms out first";
    frames(12);
    EXPECT_FALSE(shown());
}

TEST_F(SentDrawingPopupTest, ASecondTapWhileItZoomsOutChangesTheStateOnce) {
    open();
    // The position is taken before the first tap, because the row changes size while the popup
    // zooms out. The single step of 0.03 s keeps the popup in mid-zoom, so its save icon can still
    // be asked for below.
    const cocos2d::Vec2 okay = okayRow();
    tapAt(okay);
    frames(1, 0.03f);
    tapAt(okay);
    tapAt(centre(popup->getSaveIcon()));
    frames(12);
    EXPECT_EQ(states->count, 1);
    EXPECT_EQ(ads(), 1);
    EXPECT_EQ(picturesSaved(), 0);
}

TEST_F(SentDrawingPopupTest, FinishedEventWordsPayTheRewardOnceWithoutAnAd) {
    eventDrawingId = 7;
    eventWordsDone = true;
    open();
    tapAt(okayRow());
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_BLITZQUIZ_RESULTS);
    // Comparing the whole list checks the amount and that it was paid once. No ad is expected
    // although SetUp preloaded one, and the id of -1 shows that the reward was taken through its
    // hook.
    EXPECT_EQ(paid, std::vector<int>{250});
    EXPECT_EQ(ads(), 0);
    EXPECT_EQ(eventDrawingId, -1);
}

// A badge the drawing completed wins over finished event words: no ad, no event reward.
TEST_F(SentDrawingPopupTest, APendingBadgeOpensTheBadgeScreenFirst) {
    // Badge and event words are both made ready, so the result shows which one goes first. The id
    // still being 7 at the end means the event reward was left untouched.
    completeABadge();
    eventDrawingId = 7;
    eventWordsDone = true;
    open();
    tapAt(okayRow());
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_BADGE_COMPLETION);
    EXPECT_EQ(states->count, 1);
    EXPECT_EQ(ads(), 0);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(eventDrawingId, 7);
}

// Without a social login the share goes straight to the share sheet with the drawing's picture.
TEST_F(SentDrawingPopupTest, SharingGoesToTheSheetAndKeepsThePopup) {
    // The picture of the next frame, written as the engine's capture writes it.
    SocialShareHelper::GetLinks().captureScreen = [](SocialShareHelper::ScreenShotDone done,
                                                     const std::string& path) {
        // The answer is put off to the scheduler, so it does not arrive inside the capture call.
        // The callback and the path are copied, because the references may be gone by then.
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread([done, path] {
            std::ofstream(path, std::ios::binary) << "picture";
            done(true, path);
        });
    };
    open();
    tapAt(centre(popup->getShareIcon()));
    frames(12);
    EXPECT_TRUE(shown());
    EXPECT_EQ(states->count, 0);
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), nullptr) << "the sheet has answered";
    const cocos2d::Data lines = cocos2d::FileUtils::getInstance()->getDataFromFile(
        cocos2d::FileUtils::getInstance()->getWritablePath() + NativeShare::kSharedLinksFile);
    // The length is passed along because the file's bytes are not promised to end in a zero.
    const std::string text(reinterpret_cast<const char*>(lines.getBytes()), lines.getSize());
    EXPECT_NE(text.find("/draw?label="), std::string::npos) << text;
    EXPECT_NE(text.find(SocialShareHelper::kScreenShotFolder), std::string::npos) << text;
}

TEST_F(SentDrawingPopupTest, SaveCopiesTheScreenShotIntoPicturesThenMovesOn) {
    drawFramesSeen();
    takeScreenShot();
    const std::string shot = SocialShareHelper::GetScreenShotFileName();
    ASSERT_FALSE(shot.empty());
    // Searching backwards from position 0 can match at the very start only, so this is a
    // starts-with test.
    EXPECT_EQ(shot.rfind(cocos2d::FileUtils::getInstance()->getWritablePath(), 0), 0u)
        << "in the writable folder";
    open();
    tapAt(centre(popup->getSaveIcon()));
    ASSERT_EQ(picturesSaved(), 1);
    const std::string saved = KDFileUtils::GetPicturesDirectory() + "drawing_1.png";
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getDataFromFile(saved).getSize(),
              cocos2d::FileUtils::getInstance()->getDataFromFile(shot).getSize());
    // 80 steps of 0.0167 s make about 1.34 s, just short of the 1.5 s; the next 20 bring it to
    // 1.67 s, past it.
    frames(80, 0.0167f);
    EXPECT_EQ(states->count, 0) << "the saved message stays 1.5 s";
    frames(20, 0.0167f);
    EXPECT_EQ(states->count, 1);
    EXPECT_FALSE(ErrorPopup::IsShowing());
}

// The setting is the input; prompt and refused are what the test expects. Both are true when the
// player is asked and says no.
struct PhotoCase {
    const char* name;
    // CC_PHOTOS.
    const char* setting;
    // Whether the question is expected on the scene two frames after the tap.
    bool prompt;
    // After the answer: the refusal's error, and whether a second tap saves.
    bool refused;
};

class PhotoPermissionTest : public SentDrawingPopupTest, public ::testing::WithParamInterface<PhotoCase> {
protected:
    void SetUp() override {
        const char* old = std::getenv("CC_PHOTOS");
        // A flag of its own tells a variable that was unset from one set to an empty text. The
        // value is copied, since the pointer from getenv may not survive the next change of the
        // environment.
        hadPhotos = old != nullptr;
        if (hadPhotos) oldPhotos = old;
        cctest::setEnv("CC_PHOTOS", GetParam().setting);
        // The base's SetUp turns the permission flag on, so the check that follows has to come
        // after it, and the variable it depends on before it.
        SentDrawingPopupTest::SetUp();
        // As the main screen finds it when it is built.
        KDFileUtils::setPermissions(PermissionRequester::checkPermission(KDFileUtils::kPhotoLibrary));
    }
    void TearDown() override {
        SentDrawingPopupTest::TearDown();
        if (hadPhotos) {
            cctest::setEnv("CC_PHOTOS", oldPhotos.c_str());
        } else {
            cctest::unsetEnv("CC_PHOTOS");
        }
        // The flag is shared by later tests, so a refusal must not stay in it.
        KDFileUtils::setPermissions(true);
    }
    cocos2d::Node* prompt() const { return scene()->getChildByName(PermissionRequester::kPromptName); }

    bool hadPhotos = false;
    std::string oldPhotos;
};

// The save button with each answer of the photo library: granted saves at once; refused, now or before,
// says "errors.save_to_gallery" and saves nothing; a question asked answers after 0.5 s, and once allowed
// the next tap saves; the answer is kept.
TEST_P(PhotoPermissionTest, TheSaveButtonFollowsThePhotoPermission) {
    drawFramesSeen();
    const PhotoCase& c = GetParam();
    takeScreenShot();
    open();
    tapAt(centre(popup->getSaveIcon()));
    // Two frames are enough to show the question but not to answer it; the 40 after them run past
    // the answer.
    frames(2);
    EXPECT_EQ(prompt() != nullptr, c.prompt);
    frames(40);
    EXPECT_EQ(prompt(), nullptr);
    const std::string error =
        LocalizationManager::GetInstance()->GetLanguageString("errors.save_to_gallery.message");
    EXPECT_EQ(showsText(scene(), error), c.refused);
    if (c.refused) {
        EXPECT_EQ(picturesSaved(), 0);
        return;
    }
    // When asked, the first tap was spent on the question and a second one saves. When granted
    // before, the first tap has already saved, so both ways end with one picture.
    if (c.prompt) {
        EXPECT_EQ(picturesSaved(), 0) << "the answer comes after the tap";
        tapAt(centre(popup->getSaveIcon()));
    }
    EXPECT_EQ(picturesSaved(), 1);
    EXPECT_TRUE(PermissionRequester::checkPermission(KDFileUtils::kPhotoLibrary)) << "the answer is kept";
}

INSTANTIATE_TEST_SUITE_P(Statuses, PhotoPermissionTest,
                         ::testing::Values(PhotoCase{"Granted", "granted", false, false},
                                           PhotoCase{"DeniedBefore", "denied", false, true},
                                           PhotoCase{"AskedAndAllowed", "ask-allow", true, false},
                                           PhotoCase{"AskedAndDenied", "ask-deny", true, true}),
                         [](const ::testing::TestParamInfo<PhotoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SentDrawingPopupTest, AFailedSaveSaysSoAndKeepsThePopup) {
    open();  // no screenshot was ever taken
    tapAt(centre(popup->getSaveIcon()));
    frames(30);
    EXPECT_TRUE(ErrorPopup::IsShowing());
    EXPECT_TRUE(showsText(
        scene(), LocalizationManager::GetInstance()->GetLanguageString("errors.save_to_gallery.message")));
    // These frames leave time for a delayed move-on, like the one after a good save, to show
    // itself if a failed save had started one.
    frames(200);
    EXPECT_EQ(states->count, 0);
    EXPECT_TRUE(shown());
    EXPECT_EQ(picturesSaved(), 0);
}

TEST_F(SentDrawingPopupTest, TheCloseIconOfTheHeaderMovesOnTheCaptionDoesNothing) {
    open();
    cocos2d::Sprite* save = popup->getSaveIcon();
    // A point 4 units in and 3 above the icon's top edge, in the icon's own space; the conversion
    // applies its scale and position.
    const cocos2d::Vec2 caption = save->convertToWorldSpace(cocos2d::Vec2(4, save->getContentSize().height + 3));
    tapAt(caption);
    frames(5);
    EXPECT_EQ(picturesSaved(), 0);
    EXPECT_FALSE(ErrorPopup::IsShowing());
    EXPECT_EQ(states->count, 0);
    // The action goes straight to the handler with the header's tag, without a tap.
    popup->OnClickHandler(popup->getHeaderTag(), static_cast<_typeofSubMenuItemAction>(1003), nullptr,
                          nullptr);
    EXPECT_EQ(states->count, 1);
}

// The player leaves the popup while its share is out: the popup's answer is forgotten, so the late
// capture, sheet answer or post answer reaches nobody freed, and no spinner stays up.
enum class ShareOut { Capture, Sheet, Post };

// The stage named by out steers the capture hook in SetUp as well as the steps of the test.
struct LeaveCase {
    const char* name;
    ShareOut out;
};

class LeaveWhileSharingTest : public SentDrawingPopupTest, public ::testing::WithParamInterface<LeaveCase> {
protected:
    void SetUp() override {
        SentDrawingPopupTest::SetUp();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        wasLoggedIn = GameSettings::GetIsLoggedIn();
        SocialShareHelper::GetLinks().captureScreen = [this](SocialShareHelper::ScreenShotDone done,
                                                             const std::string& path) {
            std::ofstream(path, std::ios::binary) << "picture";
            // For the capture case the answer is kept back with copies of its arguments until the
            // test calls it; the other cases are answered at once so that the share gets further.
            if (GetParam().out == ShareOut::Capture) {
                heldCapture = [done, path] { done(true, path); };
                return;
            }
            done(true, path);
        };
    }
    void TearDown() override {
        GameSettings::SetIsLoggedIn(wasLoggedIn);
        FacebookImpl::GetInstance()->Reset();
        // The plugin is a member of this fixture, so it is taken out before it is destroyed.
        SocialPlugin::Install(nullptr);
        SentDrawingPopupTest::TearDown();
    }

    gametest::ScriptedSocialPlugin plugin;
    std::function<void()> heldCapture;
    bool wasLoggedIn = false;
};

TEST_P(LeaveWhileSharingTest, TheLateAnswerReachesNobodyAndLeavesNoSpinner) {
    const ShareOut out = GetParam().out;
    // A post needs variant 2, a login and the publish permission together; the share then passes
    // through the message editor, which the test confirms by hand.
    if (out == ShareOut::Post) {
        setShareExperiment(2);
        GameSettings::SetIsLoggedIn(true);
        plugin.loggedIn = true;
        plugin.granted = {"public_profile", "publish_actions"};
    }
    open();
    tapAt(centre(popup->getShareIcon()));
    if (out == ShareOut::Post) {
        frames(2);
        auto* editor = dynamic_cast<ShareMessagePopup*>(scene()->getChildByTag(10));
        ASSERT_NE(editor, nullptr);
        editor->OnClickHandler(-1, kActionYes, nullptr, nullptr);
        frames(2);
        ASSERT_EQ(plugin.shares.size(), 1u) << "the post is out";
    }
    // Guards the test's meaning: if the share had already ended, removing the popup would prove
    // nothing.
    ASSERT_TRUE(SocialShareHelper::IsSharing());
    popup->removeFromParent();
    // The scene may have held the last reference, so the pointer is cleared before the late
    // answers arrive.
    popup = nullptr;
    frames(2);
    if (out == ShareOut::Capture) {
        ASSERT_TRUE(heldCapture);
        heldCapture();
    }
    // The post's answer is given by hand to the current listener after the popup has gone. The
    // sheet case needs no such step and runs on during the frames.
    if (out == ShareOut::Post) gametest::ScriptedSocialPlugin::CurrentListener()->onSharedSuccess("postId=9");
    frames(12);
    EXPECT_FALSE(SocialShareHelper::IsSharing());
    EXPECT_EQ(scene()->getChildByTag(Spinner::kTag), nullptr);
    EXPECT_FALSE(shown());
}

INSTANTIATE_TEST_SUITE_P(Outs, LeaveWhileSharingTest,
                         ::testing::Values(LeaveCase{"Capture", ShareOut::Capture},
                                           LeaveCase{"Sheet", ShareOut::Sheet},
                                           LeaveCase{"Post", ShareOut::Post}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
