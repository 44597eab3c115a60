#pragma once

// The drawing board's overlay on a window the game opens, set up as the program sets it up, with the
// bundle's sprite sheets and fonts (PanelFixture). The one-time hints, the timed mode, the special
// events and the random game are fakes that each test sets; the user registry and the picture cache
// start empty in a folder of the test's own.

#include <set>
#include <string>
#include <vector>

#include "EventManager.h"
#include "GameDataManager.h"
#include "ImageCache.h"
#include "ImageCachingCompleteEvent.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "game/TutorialRecord.h"
#include "game/model/UserData.h"
#include "game/view/panels/PanelFixture.h"
#include "game/view/screens/gameboard/AbstractGameboardInfoView.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"

namespace infoviewtest {

struct Colour {
    uint8_t r, g, b;
};

// Colours of the bundle's art, as the window shows them.
inline constexpr Colour kYellow{255, 226, 105};   // the title bar's strip (a gradient: compare loosely)
inline constexpr Colour kBlue{20, 147, 210};      // the count's strip (a gradient too)
inline constexpr Colour kGeneric{194, 195, 196};  // the generic player picture's disc
inline constexpr Colour kSquiggle{0, 192, 235};
inline constexpr Colour kInkLabel{77, 76, 76};
inline constexpr Colour kBottom{219, 224, 219};
// The stand-in art's own (below): the ink label's size and the hand's colour.
inline constexpr int kInkLabelWidth = 40;
inline constexpr int kInkLabelHeight = 14;
inline constexpr Colour kHand{250, 180, 140};

// Stand-in art of known sizes and plain colours under the overlay's frame names, found through the
// folder beside the panels' (StandInPanelArt.h); the board fixture lays it over the bundle's.
inline void writeOverlayArt(cctest::TempFolder& folder) {
    static const std::vector<cctest::PlainFrame> kFrames = {
        {"fill_rect.png", 8, 8, 255, 255, 255, 255},
        {"UIAtlas/InfoView-Divider.png", 300, 2, 0, 0, 0, 0},
        {"stretcher_yellow_grad_top.png", 8, 8, kYellow.r, kYellow.g, kYellow.b, 255},
        {"stretcher_blue_grad_top.png", 8, 8, kBlue.r, kBlue.g, kBlue.b, 255},
        {"tip_stretcher_blue_grad_top.png", 8, 8, kBlue.r, kBlue.g, kBlue.b, 255},
        {"generic_profile.png", 24, 24, kGeneric.r, kGeneric.g, kGeneric.b, 255},
        {"hand.png", 36, 36, kHand.r, kHand.g, kHand.b, 255},
        {"blue_squiggle.png", 120, 12, kSquiggle.r, kSquiggle.g, kSquiggle.b, 255},
        {"Timer.png", 14, 14, 0, 141, 207, 255},
        {"text_ink.png", kInkLabelWidth, kInkLabelHeight, kInkLabel.r, kInkLabel.g, kInkLabel.b, 255},
        {"tooltip-bubble_final.png", 16, 16, 255, 255, 255, 255},
        {"tooltip-arrow-head.png", 8, 8, 255, 255, 255, 255},
        {"tooltip-bubble-corner.png", 6, 6, 255, 255, 255, 255},
    };
    // Extruded as the game's packer does, so that stretched sprites show no seams.
    const cctest::SpriteSheet sheet = cctest::makePlainSpriteSheet(kFrames, 512, true);
    cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        cctest::writeSpriteSheet(folder, "overlay_sheet", sheet, 1));
}

// The one-time hints the local player has seen, in his user record.
struct PlayerTutorial {
    gametest::TutorialRecord record;
    // Stores of the record that marked this hint seen.
    int marks(int mask) const {
        const auto found = record.storesOf.find(static_cast<unsigned>(mask));
        return found == record.storesOf.end() ? 0 : found->second;
    }
    void plug() { record.Install(); }
    void unplug() { record.Remove(); }
    void see(int mask) { record.See(static_cast<unsigned>(mask)); }
    bool seen(int mask) const { return gametest::TutorialRecord::Seen(static_cast<unsigned>(mask)); }
};

class InfoViewFixture : public panelstest::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        savedWritable = cocos2d::FileUtils::getInstance()->getWritablePath();
        cocos2d::FileUtils::getInstance()->setWritablePath(folder.path());
        ImageCache::GetInstance()->Reset();
        UserManager::GetInstance()->Reset();
        GameDataManager::GetInstance()->SetActiveGameID("");
        DrawingTitleBar::GetLinks() = DrawingTitleBar::Links();
        tutorial.plug();
    }
    void TearDown() override {
        DrawingTitleBar::GetLinks() = DrawingTitleBar::Links();
        tutorial.unplug();
        PanelFixture::TearDown();
        UserManager::GetInstance()->Reset();
        ImageCache::GetInstance()->Reset();
        cocos2d::FileUtils::getInstance()->setWritablePath(savedWritable);
    }

    // A record of another player in the user registry, as the login's document brings it.
    UserData* addUser(uint64_t id, const std::string& name) {
        ServerBlob document("login", "");
        document.SetData("{\"users\":{\"" + std::to_string(id) + "\":{}}}");
        UserManager::GetInstance()->LoadUserDataFromLoginResponse(&document);
        UserData* user = UserManager::GetInstance()->GetUserData(id);
        if (user) user->SetUserName(name);
        return user;
    }

    // A picture of one colour in the picture cache, as a finished download leaves it.
    static void cachePicture(uint64_t socialId, Colour colour, int side = 48) {
        cocos2d::Image image;
        const std::string png =
            cctest::encodePngBytes(cctest::solidImage(side, side, colour.r, colour.g, colour.b));
        ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
        ASSERT_TRUE(ImageCache::GetInstance()->saveImageToFile(&image, std::to_string(socialId) + ".png"));
        ASSERT_TRUE(ImageCache::GetInstance()->hasImageInCache(static_cast<long long>(socialId)));
    }

    static void pictureArrived(uint64_t socialId) {
        ImageCachingCompleteEvent event(static_cast<long long>(socialId));
        EventManager::GetInstance()->FireEvent(&event);
    }

    static bool near(cocos2d::Color3B c, Colour want, int tolerance = 2) {
        return PanelFixture::near(c, cocos2d::Color3B(want.r, want.g, want.b), tolerance);
    }
    using PanelFixture::near;
    static cocos2d::Color3B rgb(Colour c) { return cocos2d::Color3B(c.r, c.g, c.b); }

    PlayerTutorial tutorial;
    std::string savedWritable;
};

// The same over each landscape window of the game.
class InfoViewWindowTest : public InfoViewFixture, public ::testing::WithParamInterface<viewtest::Window> {
protected:
    viewtest::Window launchWindow() const override { return GetParam(); }
};

}  // namespace infoviewtest
