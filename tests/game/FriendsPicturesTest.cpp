// The friend screens drawn with the bundle's art on the landscape windows the game opens (and a
// tablet's), each set up by the program's own start-up code: the friends screen's rows, letter strip and
// bar, the friend picker's rows under its search field, and the share choice over a dimmed screen.

#include <gtest/gtest.h>

#include <string>

#include "2d/LayerColor.h"
#include "2d/SpriteFrameCache.h"
#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "FBFriendMenuItem.h"
#include "FBInviteScene.h"
#include "FBLetterIndex.h"
#include "FBUserList.h"
#include "FacebookImpl.h"
#include "LocalizationManager.h"
#include "MFSView.h"
#include "SearchBar.h"
#include "SocialPlugin.h"
#include "SocialSharePopup.h"
#include "SoundManager.h"
#include "SpriteSheetResolution.h"
#include "UserManager.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CustomButton.h"
#include "game/ui/YesNoPopup.h"
#include "support/TempFolder.h"
#include "ui/Text.h"

using namespace cocos2d;

namespace {

// Judges the friend screens by pixels read back from a rendered frame, with no stored reference
// picture. Each test runs once per entry of the window table: SetUp shapes the window and feeds
// canned friend lists through the same onAPI entry the answers use, the test puts a screen on the
// scene, Frame draws it, and PixelAt ties a point of a node to a pixel of that frame. The colour
// helpers then turn pixels into yes-or-no answers or shares. The managers are process-wide, so
// TearDown has to undo what SetUp set.
struct FriendsWindow {
    const char* name;
    int width;
    int height;
    // Given separately because the size does not tell it: 2048x1536 has the same 4:3 shape as the
    // tablet's 1024x768 but runs with false.
    bool tablet;
};

const FriendsWindow kFriendsWindows[] = {{"W480x320", 480, 320, false},
                                         {"W960x640", 960, 640, false},
                                         {"W1136x640", 1136, 640, false},
                                         {"W2048x1536", 2048, 1536, false},
                                         {"Tablet1024x768", 1024, 768, true}};

class FriendsPicturesTest : public BundleUIFixture, public ::testing::WithParamInterface<FriendsWindow> {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        // Saved before the path is redirected, since TearDown puts this value back.
        savedWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(writable.path());
        SoundManager::SetPlayHook([](SoundTrack) {});
        ShowAtWindowSize(GetParam().width, GetParam().height, GetParam().tablet);
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        AppDelegate::RegisterModelFactories();
        FacebookImpl::GetInstance()->Reset();
        // Only the address of a fixture member is handed over, so TearDown must uninstall it
        // before the fixture is destroyed.
        SocialPlugin::Install(&plugin);
        UserManager::GetInstance()->Reset();
        FacebookImpl::GetInstance()->onAPI(
            "my_friends", R"({"data":[{"id":"700","name":"Ada Berg"},{"id":"701","name":"Ben Costa"},)"
                          R"({"id":"702","name":"Mia Stone"}]})");
        // These ids are text tokens, not numbers, so they get no user mapping below. With the
        // three friends above they make the five the picker expects.
        FacebookImpl::GetInstance()->onAPI(
            "invitable_friends", R"({"data":[{"id":"tok-a","name":"Amy"},{"id":"tok-b","name":"Bo"}]})");
        // Pairs user ids 100, 101 and 102 with 700, 701 and 702.
        for (uint64_t id = 700; id <= 702; ++id) UserManager::GetInstance()->MapIDToFacebookID(id - 600, id);
    }
    void TearDown() override {
        // The screens go while the managers they use are still set up; the resets follow.
        scene()->removeAllChildren();
        MFSView::DestroyInstance();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
        UserManager::GetInstance()->Reset();
        SoundManager::SetPlayHook(nullptr);
        director()->setContentScaleFactor(1);
        FileUtils::getInstance()->setWritablePath(savedWritable);
        BundleUIFixture::TearDown();
    }

    // Steps one frame before reading, so changes made to the scene since the last call are in the
    // picture.
    cctest::RgbaImage Frame() {
        stepFrame();
        return readFrame();
    }
    // The window pixel under a node's point.
    const uint8_t* PixelAt(const cctest::RgbaImage& frame, Node* node, const Vec2& local) {
        const Vec2 world = node->convertToWorldSpace(local);
        const Rect viewport = glView()->getViewPortRect();
        // Node points are in design units; the view's scale and viewport origin turn them into
        // window pixels.
        const int x = static_cast<int>(world.x * glView()->getScaleX() + viewport.origin.x);
        const int y = static_cast<int>(world.y * glView()->getScaleY() + viewport.origin.y);
        // GL's y grows upwards while image rows run down, so in a 320-row frame y 0 is row 319.
        // Clamping keeps the read inside the image, which means a point off the window answers
        // with the nearest edge pixel.
        return frame.at(std::clamp(x, 0, frame.width - 1),
                        std::clamp(frame.height - 1 - y, 0, frame.height - 1));
    }
    static bool IsMenuBackground(const uint8_t* p) {
        const Color4B want = DisplaySettings::ColorMenuBackground;
        // Each channel may be off by at most 7, and alpha is ignored.
        return std::abs(p[0] - want.r) < 8 && std::abs(p[1] - want.g) < 8 && std::abs(p[2] - want.b) < 8;
    }
    // The share of a node's box drawn in the rows' background colour.
    float BackgroundShare(const cctest::RgbaImage& frame, Node* node) {
        const Size size = node->getContentSize();
        int background = 0;
        int all = 0;
        // Samples the middle of every one-unit cell in the node's own units, so a 10 by 4 box
        // gives 40 samples whatever the window's scale.
        for (float y = 0.5f; y < size.height; y += 1) {
            for (float x = 0.5f; x < size.width; x += 1) {
                background += IsMenuBackground(PixelAt(frame, node, Vec2(x, y))) ? 1 : 0;
                ++all;
            }
        }
        // An empty box counts as all background, so a button without a size fails the share check
        // instead of passing it.
        return all ? static_cast<float>(background) / all : 1.0f;
    }
    // Runs from 0 for black to 765 for white.
    static int Brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }
    // Whether any pixel of the node's box is dark, as black letters are.
    bool HasDarkPixel(const cctest::RgbaImage& frame, Node* node) {
        const Size size = node->getContentSize();
        for (float y = 0; y < size.height; y += 1)
            for (float x = 0; x < size.width; x += 1)
                if (Brightness(PixelAt(frame, node, Vec2(x, y))) < 150) return true;
        return false;
    }

    cctest::TempFolder writable;
    std::string savedWritable;
    gametest::ScriptedSocialPlugin plugin;
};

TEST_P(FriendsPicturesTest, TheFriendsScreenDrawsItsRowsLettersAndBar) {
    FBInviteScene* screen = FBInviteScene::create();
    ASSERT_NE(screen, nullptr);
    scene()->addChild(screen);
    screen->Refresh();
    // Only the three from my_friends count here; the invitable ones do not.
    ASSERT_EQ(screen->GetNumOfFriends(), 3u);
    const cctest::RgbaImage frame = Frame();
    FBFriendMenuItem* ada = screen->GetSection(U'A')->GetRows().front();
    ASSERT_TRUE(ada->HasParts());
    const Size row = ada->getContentSize();
    EXPECT_TRUE(IsMenuBackground(PixelAt(frame, ada, Vec2(row.width * 0.6f, row.height * 0.9f))));
    EXPECT_TRUE(HasDarkPixel(frame, static_cast<Node*>(ada->GetNameLabel())));
    EXPECT_TRUE(HasDarkPixel(frame, screen->GetLetterIndex()));
    CustomButton* share = screen->GetShareButton();
    // The button's own picture, not the rows' background: its middle holds its white title, so the
    // whole box is looked at.
    EXPECT_LT(BackgroundShare(frame, share), 0.1f);
}

TEST_P(FriendsPicturesTest, ThePickerDrawsItsRowsUnderTheSearchField) {
    MFSView* panel = MFSView::GetInstance();
    scene()->addChild(panel);
    panel->setContentSize(director()->getVisibleSize());
    panel->EnableMultiSelection(true);
    // Both kinds are shown together: 3 who play plus 2 invitable gives the 5 checked next.
    panel->SetTypeOfFriendsListToShow(MFSView::kFriendsWhoPlay | MFSView::kInvitableFriends);
    ASSERT_EQ(panel->GetNumOfFriends(), 5u);
    const cctest::RgbaImage frame = Frame();
    // Section A now holds both Ada and Amy, hence the last row rather than the first.
    FBFriendMenuItem* amy = panel->GetSection(U'A')->GetRows().back();
    ASSERT_TRUE(amy->HasParts());
    const Size row = amy->getContentSize();
    EXPECT_TRUE(IsMenuBackground(PixelAt(frame, amy, Vec2(row.width * 0.6f, row.height * 0.9f))));
    // The search field covers the list's top.
    EXPECT_GT(panel->GetSearchBar()->getPositionY(), amy->convertToWorldSpace(Vec2::ZERO).y);
}

TEST_P(FriendsPicturesTest, TheShareChoiceDimsTheScreenAroundItsButtons) {
    // A white backdrop gives the corner a known high brightness, so the dimming has room to show.
    scene()->addChild(LayerColor::create(Color4B::WHITE));
    const cctest::RgbaImage before = Frame();
    SocialSharePopup::Show([](SocialSharePopup::SelectionTypes) {});
    Node* popup = scene()->getChildByTag(SocialSharePopup::kTag);
    ASSERT_NE(popup, nullptr);
    // The popup's fade runs its course; only its end is looked at.
    for (int i = 0; i < 30; ++i) director()->getScheduler()->update(1.0f / 60);
    const cctest::RgbaImage after = Frame();
    const uint8_t* cornerBefore = before.at(2, 2);
    const uint8_t* cornerAfter = after.at(2, 2);
    // From a white 765 the corner must fall below 705.
    EXPECT_LT(Brightness(cornerAfter), Brightness(cornerBefore) - 60);
    // The buttons stand out of the dimmed screen.
    auto* choice = static_cast<SocialSharePopup*>(popup);
    Node* facebook = choice->GetBuilder()->GetNoButton();
    ASSERT_NE(facebook, nullptr);
    const int button = Brightness(PixelAt(
        after, facebook, Vec2(facebook->getContentSize().width / 2, facebook->getContentSize().height / 2)));
    // The difference may go either way, as a button can be lighter or darker than the dimmed
    // corner.
    EXPECT_GT(std::abs(button - Brightness(cornerAfter)), 30);
    popup->removeFromParent();
}

// The window's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, FriendsPicturesTest, ::testing::ValuesIn(kFriendsWindows),
                         [](const ::testing::TestParamInfo<FriendsWindow>& info) { return info.param.name; });

}  // namespace
