/*
 * Runs the reward card from grant to closing. init notes the current milestone, grants what is
 * pending, announces it by an event, then builds the popup rows and zooms the card in over a
 * dimming layer. The noted index feeds both the star and the button title, while the milestone
 * boxes read the state after the grant. The button and the back key share one handler, which zooms
 * the card out and removes the layer. The figures and the grant can be redirected through one
 * shared set of links.
 */
#include "StreakChallengeRewardMenu.h"

#include <algorithm>
#include <new>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "StreakChallengeManager.h"
#include "StreakChallengeRewardBox.h"
#include "StreakChallengeRewardCollectedEvent.h"
#include "StreakChallengeRewardStar.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"

USING_NS_CC;

namespace {

// An alpha of 125 out of 255 leaves the scene about half visible behind the card.
const Color4B kStreakCardDim(1, 21, 37, 125);

StreakChallengeManager* StreakManager() {
    return StreakChallengeManager::GetInstance(true);
}

std::string ContinueTitle(bool last) {
    LocalizationManager* texts = LocalizationManager::GetInstance();
    const char* okay = "streak_challenge.okay";
    const char* next = "streak_challenge.next_challenge";
    // If either key is missing, both titles fall back to the built-in words, so the two never come
    // from different sources.
    if (!texts->IsValidKey(okay) || !texts->IsValidKey(next)) return last ? "okay" : "next challenge";
    return texts->GetLanguageString(last ? okay : next);
}

}  // namespace

StreakChallengeRewardMenu::Links& StreakChallengeRewardMenu::GetLinks() {
    // One set for the whole program, made on first use. A link stays in force for later cards
    // until it is cleared, so whatever it captures must live that long.
    static Links links;
    return links;
}

int StreakChallengeRewardMenu::CurrentMilestoneIndex() {
    const auto& link = GetLinks().currentMilestoneIndex;
    return link ? link() : StreakManager()->GetCurrentMilestoneIndex();
}

int StreakChallengeRewardMenu::MilestoneCount() {
    const auto& link = GetLinks().milestoneCount;
    return link ? link() : StreakManager()->GetNoOfMilestones();
}

int StreakChallengeRewardMenu::MilestoneRewardAmount(int index) {
    const auto& link = GetLinks().milestoneRewardAmount;
    return link ? link(index) : StreakManager()->GetMilestoneRewardAmount(index);
}

int StreakChallengeRewardMenu::MilestoneTarget(int index) {
    const auto& link = GetLinks().milestoneTarget;
    return link ? link(index) : StreakManager()->GetMilestoneTarget(index);
}

// Creating a card has a lasting effect: init grants the rewards even if the returned layer is
// never added to a scene.
StreakChallengeRewardMenu* StreakChallengeRewardMenu::create() {
    auto* made = new (std::nothrow) StreakChallengeRewardMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

StreakChallengeRewardMenu::~StreakChallengeRewardMenu() {
    // The notification centre keeps a plain pointer to its observer, so a back key after deletion
    // would otherwise reach a dead layer.
    __NotificationCenter::getInstance()->removeObserver(this, GameboardNotificationNames::BackButton);
}

bool StreakChallengeRewardMenu::init() {
    if (!Layer::init()) return false;
    _textProperties header;
    header.fontName = Fonts::GOTHAM_BLACK;
    header.color = Color3B::WHITE;
    header.fontSize = 10;
    // The card celebrates the milestone reached before the grant moves the challenge on.
    const int index = CurrentMilestoneIndex();
    const auto& grant = GetLinks().grantAllPendingRewards;
    if (grant) {
        grant();
    } else {
        StreakManager()->GrantAllPendingRewards();
    }
    // Fired after the grant, so listeners that query the challenge see the new state. The event is
    // a local, and its address is good only until init returns.
    StreakChallengeRewardCollectedEvent collected;
    EventManager::GetInstance()->FireEvent(&collected);

    popup = std::make_unique<Popup>(this, this);
    const Color3B white = Color3B::WHITE;
    popup->AddHeaderWithTextAndOptions(
        "36x96_blue.png", "36x96_blue_left.png",
        LocalizationManager::GetInstance()->GetLanguageString("streak_challenge.title"), header, "", "",
        kClipTop, white);
    if (StreakChallengeRewardStar* star = StreakChallengeRewardStar::create()) {
        star->UpdateTxt(index);
        popup->AddNodeItem("MenuItem.png", star, kClipNone, Vec2::ANCHOR_MIDDLE, white, false);
    }
    // Must follow the grant, as the boxes read their collected state while they are built.
    Node* milestones = StreakChallengeRewardBox::create();
    popup->AddNodeItem("MenuItem.png", milestones != nullptr ? milestones : Node::create(), kClipNone,
                       Vec2::ANCHOR_MIDDLE, white, false);
    addContinueButton(index);
    popup->CreatePopup();

    const Size window = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(kStreakCardDim, window.width, window.height));
    Node* node = popup->GetPopup();
    const float fit = FittingScale(node);
    // The card grows from nothing to the fitting scale. Ending the zoom at 1 instead would undo
    // the shrinking for low windows.
    node->setScale(0);
    addChild(node, 1, kPopupName);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, fit));
    __NotificationCenter::getInstance()->addObserver(
        this, static_cast<SEL_CallFuncO>(&StreakChallengeRewardMenu::OnContinueButtonClicked),
        GameboardNotificationNames::BackButton, nullptr);
    return true;
}

// The card's rows hang down from near the window's top; on a low window the star, the milestones and
// the button reach below its bottom, the button out of reach. The card is then drawn smaller, about the
// window's middle (where the popup scales from), so that its lowest row ends a margin above the bottom.
float StreakChallengeRewardMenu::FittingScale(const Node* card) {
    // The flag any lets the first row set the value; starting from 0 alone would hide that all
    // rows lie above 0.
    float lowest = 0;
    bool any = false;
    for (const Node* row : card->getChildren()) {
        const float bottom = row->getBoundingBox().getMinY();
        lowest = any ? std::min(lowest, bottom) : bottom;
        any = true;
    }
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float middle = origin.y + visible.height / 2;
    const float floor = origin.y + DisplaySettings::DefaultMarginY;
    // A card without rows, or one that already ends above the margin, keeps full size. The test
    // against the middle keeps the divisor below positive.
    if (!any || lowest >= floor || lowest >= middle) return 1;
    // With a visible height of 320 from 0, a margin of 5 and a lowest row at -30, this is 155 /
    // 190, about 0.82, which lifts that row to 5. The lower limit of 0.1 keeps the card from
    // vanishing or turning over.
    return std::max(0.1f, (middle - floor) / (middle - lowest));
}

void StreakChallengeRewardMenu::addContinueButton(int milestoneIndex) {
    CustomButton* button = CustomButton::create(DisplaySettings::isIPad ? "blue_button_xlarge_1108x160.png"
                                                                        : "blue_button_xlarge_554x18.png");
    if (button == nullptr) return;
    // The index counts from 0: of three milestones, index 2 is the last and gets the closing
    // title, index 1 the one for the next challenge.
    button->setTitleText(ContinueTitle(MilestoneCount() == milestoneIndex + 1));
    button->addClickEventListener([this](Ref* sender) { OnContinueButtonClicked(sender); });
    button->setName(kButtonName);
    const Size natural = button->getContentSize();
    if (natural.width > 0 && natural.height > 0) {
        button->setScaleX((DisplaySettings::MenuWidth - DisplaySettings::DoubleMarginX) / natural.width);
        button->setScaleY((DisplaySettings::MenuHeight - DisplaySettings::DefaultMarginY) / natural.height);
    }
    button->setTitleFontName(Fonts::GOTHAM_BLACK);
    // Uses the scale set just above, so it has to come after it. A button drawn 40 high gets a
    // font size of 12.
    button->setTitleFontSize(0.3f * natural.height * button->getScaleY());
    popup->AddItemWithCustomButton("MenuItem.png", button, kClipBottom, Vec2(0.52f, 0.5f), false);
}

void StreakChallengeRewardMenu::OnContinueButtonClicked(Ref*) {
    // The button and the back key may both come during the zoom-out: one removal.
    if (closing) return;
    closing = true;
    Node* node = getChildByName(kPopupName);
    if (node == nullptr) {
        // Removal may delete this layer, so nothing of it may be touched afterwards.
        removeFromParentAndCleanup(true);
        return;
    }
    // Stops an opening zoom still under way, which would otherwise fight the closing one over the
    // same scale.
    node->stopAllActions();
    // The layer is removed only when the zoom has ended, as the last step of the sequence.
    node->runAction(Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
                                     CallFunc::create([this] { removeFromParentAndCleanup(true); }),
                                     nullptr));
}

// The popup needs a callback, but clicks on the card's rows have no effect; only the button and
// the back key act.
void StreakChallengeRewardMenu::OnClickHandler(int, _typeofSubMenuItemAction, Touch*, Event*) {}
