/*
 * Draws the picture at the head of the reward card with a title, an amount beside a coin, and a
 * line of turns. init scales the background to the menu width and derives font sizes and text
 * positions from the resulting height. The labels start with sample texts, so UpdateTxt has to be
 * called with a milestone index before the node is shown. Both end in placeAmountLine, which
 * centres amount and coin as a pair.
 */
#include "StreakChallengeRewardStar.h"

#include <new>
#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "StreakChallengeRewardMenu.h"

USING_NS_CC;

namespace {

std::string StarTitleFallback(int index) {
    if (index == 0) return "drawlicious!";
    if (index == 1) return "sketchacular!";
    // Any index other than 0 and 1 ends here, a negative one included.
    return "stu-pen-dous!";
}

}  // namespace

StreakChallengeRewardStar* StreakChallengeRewardStar::create() {
    auto* made = new (std::nothrow) StreakChallengeRewardStar();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool StreakChallengeRewardStar::init() {
    if (!Node::init()) return false;
    background =
        Sprite::create(DisplaySettings::isIPad ? "reward_gaphic_1060x615.png" : "reward_graphic_532x309.png");
    if (background == nullptr) return false;
    background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    background->setPosition(Vec2(0, -DisplaySettings::DefaultMarginY));
    // The picture takes 85% of the menu width whichever image was loaded. For an image of 500 by
    // 300 and a menu width of 300, the scale is 0.51 and scaledHeight 153.
    background->setScale(0.85f * DisplaySettings::MenuWidth / background->getContentSize().width);
    scaledHeight = background->getContentSize().height * background->getScale();
    coin = Sprite::create(DisplaySettings::isIPad ? "coin_71x71.png" : "coin_36x36.png");
    // Font sizes follow the scaled picture, so scaledHeight must be known first: a height of 153
    // gives about 15 here and 21 for the title.
    amount = Label::createWithTTF("1000+", Fonts::GOTHAMNARROW_MEDIUM, 0.1f * scaledHeight);
    title = Label::createWithTTF("sketchacular!!!!", Fonts::GOTHAM_BLACK, 0.14f * scaledHeight);
    subtitle = Label::createWithTTF("100 turns completed!!!", Fonts::GOTHAMNARROW_MEDIUM, 8);
    // On failure the parts made so far are autoreleased and need no clean-up; create deletes the
    // node and returns null.
    if (coin == nullptr || amount == nullptr || title == nullptr || subtitle == nullptr) return false;
    coin->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    amount->setTextColor(DisplaySettings::ColorWhite);
    // White alone fades into the light rays behind the texts: a dark brown edge keeps them readable.
    for (Label* text : {amount, title, subtitle}) text->enableOutline(Color4B(110, 60, 0, 255), 1);
    amount->setAlignment(TextHAlignment::LEFT);
    amount->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    title->setTextColor(Color4B::WHITE);
    title->setAlignment(TextHAlignment::CENTER);
    title->setPosition(Vec2(0, -0.05f * scaledHeight));
    subtitle->setTextColor(Color4B::WHITE);
    subtitle->setAlignment(TextHAlignment::CENTER);
    subtitle->setPosition(Vec2(0, -0.4f * scaledHeight));
    // Children of equal z-order are drawn in the order they were added, so the background goes
    // first or it would cover the texts.
    addChild(background);
    addChild(coin);
    addChild(amount);
    addChild(title);
    addChild(subtitle);
    placeAmountLine();
    setContentSize(Size(background->getContentSize().width * background->getScale(), scaledHeight));
    return true;
}

void StreakChallengeRewardStar::placeAmountLine() {
    const Size text = amount->getContentSize();
    const float coinHeight = coin->getContentSize().height;
    // The coin is made as high as the text; the check avoids dividing by an empty image's height.
    if (coinHeight > 0) coin->setScale(text.height / coinHeight);
    const float coinWidth = coin->getContentSize().width * coin->getScale();
    // For a text 40 wide and a coin drawn 12 wide, the pair starts at -26. The text's centre is
    // then at -6 and the coin's at 20, ending at 26.
    const float left = -(text.width + coinWidth) / 2;
    const float y = -0.19f * scaledHeight;
    amount->setPosition(Vec2(left + text.width / 2, y));
    coin->setPosition(Vec2(left + text.width + coinWidth / 2, y));
}

void StreakChallengeRewardStar::UpdateTxt(int milestoneIndex) {
    LocalizationManager* texts = LocalizationManager::GetInstance();
    // The index becomes part of the key: 1 asks for "streak_challenge.reward.subtitle_1". A
    // missing key leads to the built-in title.
    const std::string titleKey = "streak_challenge.reward.subtitle_" + std::to_string(milestoneIndex);
    title->setString(texts->IsValidKey(titleKey) ? texts->GetLanguageString(titleKey)
                                                 : StarTitleFallback(milestoneIndex));
    amount->setString("+" + std::to_string(StreakChallengeRewardMenu::MilestoneRewardAmount(milestoneIndex)));
    const int target = StreakChallengeRewardMenu::MilestoneTarget(milestoneIndex);
    const std::string turnsKey = "streak_challenge.reward.turns_completed";
    subtitle->setString(texts->IsValidKey(turnsKey)
                            ? texts->FormatString(texts->GetLanguageString(turnsKey), "turns", target)
                            : std::to_string(target) + " turns completed");
    // The new amount has a different width, so the pair is centred again. The title and subtitle
    // are anchored at their middle and stay centred by themselves.
    placeAmountLine();
}
