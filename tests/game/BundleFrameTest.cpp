/*
 * Runs a table of widgets through one test, each with a single sprite frame cut out of its sheet.
 * The fixture writes the damaged sheet to a temporary folder and puts that folder first in the
 * search paths, so the bundle's own files stay as they are. The test then builds the widget twice
 * while capturing standard output, searches the second one's node tree for a placeholder and
 * counts the log lines. Sheets must be loaded before the first build, and TearDown restores the
 * search paths for the tests that follow.
 */
#include "BundleFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "NoAdsProgressBar.h"
#include "OnlineImageSprite.h"
#include "Spinner.h"
#include "TitleBar.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/ui/BalanceInfoBar.h"
#include "game/ui/BlockerNode.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/ui/NavigationController/NavigationTopBar.h"
#include "game/ui/ProgressBarV2.h"
#include "game/ui/RefreshMenu.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTFWithIcon.h"
#include "game/ui/Tooltip.h"
#include "game/view/navbar/NavBarRibbon.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/statusbox/StatusBoxLayer.h"
#include "platform/FileUtils.h"
#include "support/SheetImageCache.h"
#include "support/TempFolder.h"
#include "ui/Scale9Sprite.h"

namespace gametest {
namespace {

// Each bar's, each spinner's, the status box's, the milestone box's, the hint bubble's, the ribbon's, the
// blocker's and the coin total's frames, one at a time missing from a damaged bundle: the widget is built
// with a transparent placeholder where the frame would be, and the log names the frame in one line,
// however many widgets ask for it.
struct MissingFrameCase {
    // Ends the test's name, so it must be unique in the table and hold only letters and digits.
    const char* name;
    // Relative to the search paths. The damaged copy is written under the same relative path,
    // which is how it hides the real sheet.
    const char* sheet;
    const char* frame;
    // Called twice in a test, so each call has to return a new widget that can be added to the
    // scene. A null result is reported as a failure.
    std::function<cocos2d::Node*()> build;
};

// Shared by the top strip, info strip, logo and coin cases. The logo and the coins are switched on
// so that their frames are asked for as well.
cocos2d::Node* doubleTitleBar() {
    TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE);
    bar->ShowLogo();
    bar->ShowCoins(false);
    return bar;
}

cocos2d::Node* singleTitleBar() {
    return TitleBar::createBar(TitleBar::SINGLE_SHADOW);
}

cocos2d::Node* spinner() {
    // Without this the second build would get back the node already in the scene, and no second
    // widget would ask for the frame.
    Spinner::DestroyInstance();
    return Spinner::GetInstance();
}

// Progress 1 of 3 leaves the bar with a part reached and a part still open. The two arrow frames
// are passed in here, while bg_rect_white.png, cut out in the third case, is chosen by the bar
// itself.
cocos2d::Node* milestoneBar() {
    NoAdsProgressBar* bar =
        NoAdsProgressBar::create("bg_arrow_white.png", "bg_arrow_green.png", cocos2d::Rect(16, 0, 3, 55),
                                 cocos2d::Rect(16, 0, 3, 55), cocos2d::Color3B::WHITE, cocos2d::Color3B::WHITE, 0);
    if (bar != nullptr) {
        bar->setTotalProgress(3);
        bar->setCurrentProgress(1);
        bar->setContentSize(cocos2d::Size(300, 14));
    }
    return bar;
}

// The gift picture passed here stays in its sheet. The three frames the cases cut out are ones
// ProgressBarV2 asks for on its own.
cocos2d::Node* progressBar() {
    return ProgressBarV2::create(1, 2, {0, 1}, {"Gift_Green.png", "Gift_Green.png"}, 200,
                                 cocos2d::Color4B::RED);
}

cocos2d::Node* tooltip() {
    Tooltip* tip = Tooltip::create(100);
    tip->SetPointerPosition(cocos2d::Vec2(240, 160), TTPointerBottom);
    return tip;
}

cocos2d::Node* dailyGuessRibbon() {
    NavBarRibbon* ribbon = NavBarRibbon::create();
    // A ribbon as created serves the case for the Game picture; state 6 is set to make it ask for
    // the DailyGuess one.
    if (ribbon != nullptr) ribbon->setState(6);
    return ribbon;
}

cocos2d::Node* blocker() {
    return BlockerNode::create("UIAtlas/ResultsGameLoss-Bg.png", cocos2d::Size(480, 320), 1);
}

// The coin total of the win layer: its icon is a frame too, and the text keeps its place beside it.
cocos2d::Node* coinTotal() {
    StyledLabelTTFWithIcon* label = StyledLabelTTFWithIcon::create("12", StyleSheet::gameResultsCoinIcon);
    if (label != nullptr) label->setAnchorPoint(cocos2d::Vec2::ZERO);
    return label;
}

// A picture that never comes (a scheme the client refuses): the spinner's frame is the one left standing,
// once the failed reply has landed.
cocos2d::Node* onlineImageSpinner() {
    OnlineImageSprite* sprite = OnlineImageSprite::create();
    // Read before loadImage(), because the sprite's hold on itself raises the count. A value read
    // afterwards could include that hold and end the wait at once.
    const unsigned int before = sprite->getReferenceCount();
    sprite->loadImage("refused://picture.png", false);
    // The sprite holds itself while its download is out.
    cctest::pumpUntil([sprite, before] { return sprite->getReferenceCount() == before; });
    return sprite;
}

// A sprite drawn from the placeholder: its frame is the placeholder's few points.
bool IsPlaceholder(cocos2d::Sprite* sprite) {
    // Callers pass the result of a dynamic_cast directly, so a node that is no sprite arrives as
    // null and is simply not a placeholder.
    if (sprite == nullptr) return false;
    // The part of the texture drawn is compared, not the node's own size, which a widget may
    // stretch. Size is the only mark looked at, so a real frame of exactly kPlaceholderPoints
    // square would match too.
    const cocos2d::Size size = sprite->getTextureRect().size;
    return size.width == BundleFrame::kPlaceholderPoints && size.height == BundleFrame::kPlaceholderPoints;
}

// Searches depth first: the node itself, then its children, stopping at the first match. The node
// must not be null, since its children are read without a check.
bool HoldsPlaceholder(cocos2d::Node* node) {
    if (IsPlaceholder(dynamic_cast<cocos2d::Sprite*>(node))) return true;
    // A nine-slice box keeps the size of the frame it slices.
    if (auto* box = dynamic_cast<cocos2d::ui::Scale9Sprite*>(node);
        box != nullptr && box->getOriginalSize().equals(cocos2d::Size(BundleFrame::kPlaceholderPoints,
                                                                      BundleFrame::kPlaceholderPoints)))
        return true;
    for (cocos2d::Node* child : node->getChildren()) {
        if (HoldsPlaceholder(child)) return true;
    }
    return false;
}

// GoogleTest finds this by its name and the parameter's namespace. Without it, a failure would
// show the case as raw bytes.
void PrintTo(const MissingFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingFrameTest : public BundleUIFixture, public ::testing::WithParamInterface<MissingFrameCase> {
protected:
    void TearDown() override {
        Spinner::DestroyInstance();
        cocos2d::FileUtils::getInstance()->setSearchPaths(paths);
        BundleUIFixture::TearDown();
    }

    // The bundle's sheets, the one named without the frame.
    void LoadSheetsWithout(const std::string& sheet, const std::string& frame) {
        // Returns nothing because the ASSERT macros need a void function.
        auto* files = cocos2d::FileUtils::getInstance();
        std::string text = files->getStringFromFile(sheet);
        const size_t at = text.find("<key>" + frame + "</key>");
        ASSERT_NE(at, std::string::npos) << frame;
        // Erases from the key's opening tag through the line break: with the tag at 100 and the
        // break at 130, 130 + 1 - 100 = 31 characters go. The lines after it stay.
        text.erase(at, text.find('\n', at) + 1 - at);
        bundle.write(sheet, text);
        paths = files->getSearchPaths();
        std::vector<std::string> damaged = paths;
        // The first folder holding a file wins, so only the damaged sheet comes from the temporary
        // folder. Everything else, such as the sheets' images, is still found through the original
        // paths behind it.
        damaged.insert(damaged.begin(), bundle.path());
        files->setSearchPaths(damaged);
        // The lower-case name is a different function, not a call to this one. The sheet added
        // next is found through the new search paths and is therefore the damaged copy.
        loadSheetsWithout(sheet);
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // Proves the cut worked. If the name were still known, from this sheet or another, the
        // widget would get its real picture and the case would test nothing.
        ASSERT_EQ(cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr);
    }

    cctest::TempFolder bundle;
    // The search paths as they were before the damage, kept for TearDown.
    std::vector<std::string> paths;
};

TEST_P(MissingFrameTest, TheWidgetIsBuiltWithAPlaceholderAndTheLogNamesTheFrameOnce) {
    const MissingFrameCase& c = GetParam();
    LoadSheetsWithout(c.sheet, c.frame);
    testing::internal::CaptureStdout();
    cocos2d::Node* first = c.build();
    if (first != nullptr) scene()->addChild(first);
    stepFrame();
    // The second widget asks for the same missing frame again: it must get a placeholder too, but
    // the log must not gain another line.
    cocos2d::Node* second = c.build();
    if (second != nullptr) scene()->addChild(second);
    stepFrame();
    // Capturing ends before the first assertion that can leave the test. The null checks above
    // serve the same end, as GoogleTest does not allow a new capture while one is still open.
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Only the second widget is searched, because building a second spinner destroys the first.
    EXPECT_TRUE(HoldsPlaceholder(second));
    // Has to match the logged text word for word, so a change to that message needs the same
    // change here.
    const std::string line = std::string("sprite frame '") + c.frame + "' is missing; a placeholder stands in";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // The search resumes one character past the first hit, so it finds only a repeat. If there was
    // no hit, npos + 1 wraps to 0 and the whole log is searched again, so only the check above
    // fails.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice\n" << log;
}

const char* const kMoreUi = "SpriteSheets/768x1024/more_ui.plist";
const char* const kUi = "SpriteSheets/768x1024/UI.plist";
const char* const kLoadScreen = "SpriteSheets/768x1024/LoadScreen.plist";
const char* const kUiAtlas = "UIAtlas.plist";

// To cover another widget, add a row whose frame is a key in the named sheet; otherwise
// LoadSheetsWithout() stops at its first assertion. A plain create() is enough where the widget
// asks for the frame at once, and a named builder sets up any state it needs first. The last
// argument makes test names end in the case's name, such as TitleBarTop, instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Widgets, MissingFrameTest,
    ::testing::Values(MissingFrameCase{"TitleBarTop", kMoreUi, "topbar_stretcher2.png", doubleTitleBar},
                      MissingFrameCase{"TitleBarInfo", kMoreUi, "infobar_stretcher.png", doubleTitleBar},
                      MissingFrameCase{"TitleBarShadow", kMoreUi, "main_shadow_stretcher.png", singleTitleBar},
                      MissingFrameCase{"TitleBarLogo", kLoadScreen, "kvt_logo.png", doubleTitleBar},
                      MissingFrameCase{"TitleBarCoin", kUi, "icon_coin_small.png", doubleTitleBar},
                      MissingFrameCase{"SpinnerPencil", kLoadScreen, "loading_pencil.png", spinner},
                      MissingFrameCase{"SpinnerScribble", kLoadScreen, "loading_scribble.png", spinner},
                      MissingFrameCase{"DrawingTitleBarStrip", kMoreUi, "stretcher_blue_grad_top.png",
                                       [] { return DrawingTitleBar::create(); }},
                      MissingFrameCase{"DrawingTitleBarPicture", kUi, "generic_profile.png",
                                       [] { return DrawingTitleBar::create(); }},
                      MissingFrameCase{"MilestoneBarEmpty", kMoreUi, "bg_arrow_white.png", milestoneBar},
                      MissingFrameCase{"MilestoneBarFilled", kMoreUi, "bg_arrow_green.png", milestoneBar},
                      MissingFrameCase{"MilestoneBarLast", kMoreUi, "bg_rect_white.png", milestoneBar},
                      MissingFrameCase{"ProgressBarSide", kMoreUi, "GREY_BAR_BIG_side.png", progressBar},
                      MissingFrameCase{"ProgressBarMiddle", kMoreUi, "GREY_BAR_BIG_middle.png", progressBar},
                      MissingFrameCase{"ProgressBarCircle", kMoreUi, "GREY_CIRCLE_BIG.png", progressBar},
                      MissingFrameCase{"NavigationBar", kUiAtlas, "UIAtlas/NavBar-Bg.png",
                                       [] { return NavigationTopBar::create(); }},
                      MissingFrameCase{"NavigationBackButton", kUiAtlas, "UIAtlas/NavBarButton-Back-Normal.png",
                                       [] { return NavigationController::getDefaultBackButton(); }},
                      MissingFrameCase{"NavigationBackButtonPressed", kUiAtlas,
                                       "UIAtlas/NavBarButton-Back-Selected.png",
                                       [] { return NavigationController::getDefaultBackButton(); }},
                      MissingFrameCase{"StatusBox", kUiAtlas, "UIAtlas/StatusBox-Bg.png",
                                       [] { return StatusBoxLayer::create(); }},
                      MissingFrameCase{"BalanceBarCoin", kUiAtlas, "UIAtlas/NavInfoBarIcon-Coin.png",
                                       [] { return BalanceInfoBar::create(); }},
                      MissingFrameCase{"TooltipBubble", kMoreUi, "tooltip-bubble_final.png", tooltip},
                      MissingFrameCase{"TooltipArrow", kMoreUi, "tooltip-arrow-head.png", tooltip},
                      MissingFrameCase{"TooltipCorner", kMoreUi, "tooltip-bubble-corner.png", tooltip},
                      MissingFrameCase{"RefreshMenuBox", kUi, "fill_rect.png", [] { return RefreshMenu::create(); }},
                      MissingFrameCase{"RefreshMenuArrow", kUi, "arrow.png", [] { return RefreshMenu::create(); }},
                      MissingFrameCase{"RefreshMenuSpinner", kLoadScreen, "loading_spinner.png",
                                       [] { return RefreshMenu::create(); }},
                      MissingFrameCase{"OnlineImageSpinner", kLoadScreen, "loading_spinner.png",
                                       onlineImageSpinner},
                      MissingFrameCase{"NavBarRibbon", kUiAtlas, "UIAtlas/NavBarRibbon-Game.png",
                                       [] { return NavBarRibbon::create(); }},
                      MissingFrameCase{"NavBarRibbonDailyGuess", kUiAtlas,
                                       "UIAtlas/NavBarRibbon-DailyGuess.png", dailyGuessRibbon},
                      MissingFrameCase{"Blocker", kUiAtlas, "UIAtlas/ResultsGameLoss-Bg.png", blocker},
                      MissingFrameCase{"CoinTotalIcon", kUiAtlas, "UIAtlas/ResultsIcon-Coin.png", coinTotal}),
    [](const ::testing::TestParamInfo<MissingFrameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
