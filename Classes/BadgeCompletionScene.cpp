/*
 * Shows the badge just won as a timed sequence: the badge grows, its name and words appear, then
 * the coins of its reward are counted out. init builds the nodes once; each time the screen
 * appears, Refresh fills them from the pending badge, lays out the words, restarts the animation
 * and pays the reward. The timed steps are actions on the scene itself, so stopping its actions
 * cancels those still waiting. A touch on the badge button or elsewhere moves the board to another
 * state, and leaving the screen clears the pending badge.
 */
#include "BadgeCompletionScene.h"

#include <algorithm>
#include <new>
#include <vector>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/ParticleGalaxy.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "BadgeDictionary.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "OnlineImageSprite.h"
#include "SoundManager.h"
#include "StarburstView.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "renderer/TextureCache.h"

using namespace cocos2d;

namespace {

constexpr float kCompletionFade = 0.5f;
constexpr const char* kCompletionCoinFrame = "icon_coin_medium.png";

GameboardModel* completionBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

Label* completionLabel(const std::string& text, float size, const Color4B& colour) {
    Label* label = Label::createWithTTF(text, Fonts::GOTHAM_BLACK, size);
    label->setTextColor(colour);
    return label;
}

// Sets the node transparent at once, so it can't flash at full strength before the first step of
// the fade. Null is accepted because the badge button may be missing.
void completionFadeIn(Node* node, float seconds) {
    if (node == nullptr) return;
    node->setOpacity(0);
    node->runAction(FadeIn::create(seconds));
}

// Width as drawn, with the label's scale applied; a hidden label takes no room.
float completionWidthOf(const Label* label) {
    return label->isVisible() ? label->getContentSize().width * label->getScaleX() : 0;
}

}  // namespace

BadgeCompletionScene* BadgeCompletionScene::create() {
    auto* made = new (std::nothrow) BadgeCompletionScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool BadgeCompletionScene::init() {
    if (!AbstractScreen::init()) return false;
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // Placed at the visible origin, it serves as parent to the rest, so the positions below count
    // from the lower left corner of the visible area.
    m_background = LayerColor::create(Color4B(35, 170, 230, 255), w, h);
    m_background->setPosition(director->getVisibleOrigin());
    addChild(m_background, -2);

    m_gradient = Node::create();
    // Lets a fade run on this plain node reach the two sprites inside it.
    m_gradient->setCascadeOpacityEnabled(true);
    for (int half = 0; half < 2; ++half) {
        Sprite* sprite = Sprite::createWithSpriteFrameName("gradient_badge_reveal.png");
        if (sprite == nullptr) continue;
        sprite->setAnchorPoint(Vec2::ZERO);
        // Stretches one picture over half the window: the first copy fills the upper half, the
        // second is flipped and fills the lower half as its mirror image.
        sprite->setScale(w / sprite->getContentSize().width, h / 2 / sprite->getContentSize().height);
        sprite->setPosition(0, half == 0 ? h / 2 : 0);
        sprite->setFlippedY(half == 1);
        m_gradient->addChild(sprite);
    }

    m_starburst = StarburstView::create();
    m_starburst->setCascadeOpacityEnabled(true);
    // Takes back the offset of the background, its parent, so the starburst's own origin falls on
    // that of the scene.
    m_starburst->setPosition(-director->getVisibleOrigin());
    // The rays turn under the gradient, which darkens them towards the top and bottom, where the scene's
    // texts stand, and lets them shine round the badge.
    m_background->addChild(m_starburst);
    m_background->addChild(m_gradient);

    m_titleLabel = completionLabel("you won a badge!", 7, DisplaySettings::ColorWhite);
    m_titleLabel->setPosition(w / 2, 8 * h / 9);
    m_background->addChild(m_titleLabel);
    m_nameLabel =
        Label::createWithTTF("", Fonts::GOTHAM_BLACK, 12, Size(w - 8 * DisplaySettings::DefaultMarginX, 0),
                             TextHAlignment::CENTER);
    m_nameLabel->setTextColor(DisplaySettings::ColorWhite);
    // Anchored at its top, 15 points under the title, so a long name that wraps grows downwards
    // and not into the title.
    m_nameLabel->setAnchorPoint(Vec2(0.5f, 1));
    m_nameLabel->setPosition(w / 2, m_titleLabel->getBoundingBox().getMinY() - 15);
    m_background->addChild(m_nameLabel);

    // The image grows in a holder of its own: a picture arriving while the image itself was scaled kept
    // the size the growth had reached, and its arrival stopped the growth.
    m_badgeHolder = Node::create();
    m_badgeHolder->setPosition(w / 2, h / 2);
    m_background->addChild(m_badgeHolder, 1);
    m_badgeImage = OnlineImageSprite::create();
    m_badgeHolder->addChild(m_badgeImage);
    m_badgeButton = CustomButton::create("button_home_badge.png", "", "", ui::Widget::TextureResType::PLIST);
    if (m_badgeButton != nullptr) {
        // 14 points in from the top right corner, or further when the button is larger than that: the
        // whole button stays in the window.
        const Size button = m_badgeButton->getBoundingBox().size;
        const float inset = DisplaySettings::DefaultMarginY;
        m_badgeButton->setPosition(Vec2(w - std::max(14.0f, button.width / 2 + inset),
                                        h - std::max(14.0f, button.height / 2 + inset)));
        m_badgeButton->addClickEventListener([this](Ref* sender) { OnBadgeButtonClicked(sender); });
        m_background->addChild(m_badgeButton, 1);
    }

    m_youEarnedLabel = completionLabel("you earned", 7, DisplaySettings::ColorBlack);
    m_youEarnedLabel->setPosition(w / 2, 60);
    m_background->addChild(m_youEarnedLabel);
    m_coinTotalLabel = completionLabel("", 12, DisplaySettings::ColorWhite);
    m_coinTotalLabel->setAnchorPoint(Vec2(0.5f, 1));
    m_coinTotalLabel->setPosition(
        w / 2, m_youEarnedLabel->getBoundingBox().getMinY() - 4 * DisplaySettings::DoubleMarginY);
    m_background->addChild(m_coinTotalLabel);
    m_coinContainer = Node::create();
    m_background->addChild(m_coinContainer, 2);

    if (ParticleGalaxy* galaxy = ParticleGalaxy::createWithTotalParticles(20)) {
        // When the picture can't be loaded, the particles keep the texture they were created with.
        if (Texture2D* texture = director->getTextureCache()->addImage("particle_texture.png"))
            galaxy->setTexture(texture);
        galaxy->setPosition(w / 2, h / 2);
        m_background->addChild(galaxy);
    }

    // Holds "you drew" and the words together, so that Animate can move them all down with one
    // action.
    m_wordContainer = Node::create();
    m_background->addChild(m_wordContainer);
    m_youDrewLabel = completionLabel("you drew", 7, DisplaySettings::ColorBlack);
    m_youDrewLabel->setPosition(w / 2, 60);
    m_wordContainer->addChild(m_youDrewLabel);
    for (Label*& label : m_wordLabels) {
        label = completionLabel("", 11, DisplaySettings::ColorBlack);
        // layOutRow relies on this anchor: its x is a label's left edge and its height the label's
        // top.
        label->setAnchorPoint(Vec2(0, 1));
        m_wordContainer->addChild(label);
    }
    return true;
}

// The badge id is read before Refresh, which uses it to find the badge and to decide on the
// payment. A listener left from an earlier appearance is removed first, so one touch is not
// handled twice.
void BadgeCompletionScene::screenWillAppear() {
    AbstractScreen::screenWillAppear();
    m_badgeId = BadgeDictionary::GetInstance()->GetPendingBadgeId();
    if (m_touchListener != nullptr) getEventDispatcher()->removeEventListener(m_touchListener);
    m_touchListener = EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    m_touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
        return onSceneTouchBegan(touch, event);
    };
    // On the background, so that the badge button above it takes its own touches first.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_touchListener, m_background);
    Refresh();
}

// Undoes what an appearance set up. Stopping the scene's actions drops waiting steps, so no sound
// or fade starts after the screen has gone. The listener pointer is cleared because the dispatcher
// may free the listener on removal.
void BadgeCompletionScene::screenDidDisappear() {
    BadgeDictionary::GetInstance()->ClearPending();
    stopAllActions();
    m_coinContainer->removeAllChildrenWithCleanup(true);
    m_starburst->StopAnimation();
    if (m_touchListener != nullptr) getEventDispatcher()->removeEventListener(m_touchListener);
    m_touchListener = nullptr;
    AbstractScreen::screenDidDisappear();
}

// The order matters: Populate sets the texts that Layout measures, and the word count and reward
// that Animate takes its times from.
void BadgeCompletionScene::Refresh() {
    GameboardModel* board = completionBoard();
    const bool known = Populate(board != nullptr ? board->getWord() : "");
    Layout();
    Animate();
    // Pays a badge once even if the screen appears again with the same id; an id with no entry in
    // the dictionary pays nothing.
    if (!known || m_badgeId == m_paidBadgeId) return;
    m_paidBadgeId = m_badgeId;
    CurrencyManager::GetInstance()->OnBadgeUnlocked(m_reward);
}

// Fills the labels from the badge's entry, or returns false and leaves them untouched when the id
// is negative or unknown. The board's word goes first and is skipped when met again: for "cat" and
// a badge of "dog", "cat", "sun" the labels hold cat, dog, sun. Label 0 is thus the board's word,
// which the animation reveals last.
bool BadgeCompletionScene::Populate(const std::string& word) {
    const auto& badges = BadgeDictionary::GetInstance()->GetMap();
    const auto found = m_badgeId < 0 ? badges.end() : badges.find(static_cast<uint32_t>(m_badgeId));
    if (found == badges.end()) return false;
    const BadgeWords& badge = found->second;
    m_reward = badge.coinReward;
    std::vector<std::string> shown{word};
    for (const std::string& other : badge.words) {
        if (shown.size() == kWordLabels) break;
        if (other != word) shown.push_back(other);
    }
    m_wordCount = static_cast<unsigned>(std::min<size_t>(badge.words.size(), kWordLabels));
    for (size_t i = 0; i < m_wordLabels.size(); ++i) {
        const bool visible = i < m_wordCount && i < shown.size();
        m_wordLabels[i]->setString(visible ? shown[i] : "");
        m_wordLabels[i]->setVisible(visible);
        // An earlier layout may have shrunk the label; Layout must measure it at full size to
        // judge whether a row fits.
        m_wordLabels[i]->setScale(1);
    }
    m_nameLabel->setString(badge.name);
    m_badgeImage->loadImage(badge.GetImageUrl(2), false);
    return true;
}

// Centres the visible labels of one row, from left to right in the order given. The first pass
// scales and measures, the second places, since the start depends on the total. In a window 480
// wide, labels of 60 and 40 with a gap of 10 total 110, so they start at 185 and 255. Hidden
// labels are skipped without a gap.
void BadgeCompletionScene::layOutRow(std::initializer_list<int> labels, float top, float scale, float gap) {
    const float W = Director::getInstance()->getVisibleSize().width;
    float total = 0;
    int count = 0;
    for (int index : labels) {
        Label* label = m_wordLabels[static_cast<size_t>(index)];
        if (!label->isVisible()) continue;
        label->setScale(scale);
        total += completionWidthOf(label) + (count++ > 0 ? gap : 0);
    }
    float x = (W - total) / 2;
    for (int index : labels) {
        Label* label = m_wordLabels[static_cast<size_t>(index)];
        if (!label->isVisible()) continue;
        label->setPosition(x, top);
        x += completionWidthOf(label) + gap;
    }
}

void BadgeCompletionScene::Layout() {
    const float room = Director::getInstance()->getVisibleSize().width - 2 * DisplaySettings::DefaultMarginX;
    const auto w = [this](int index) { return completionWidthOf(m_wordLabels[static_cast<size_t>(index)]); };
    // Up to three words share one row at height 40 if they fit, else label 0 moves to a row of its
    // own below. With two words label 2 is hidden and layOutRow leaves it out.
    if (m_wordCount <= 3) {
        if (w(0) + kWordGap + w(1) + kWordGap + w(2) < room) return layOutRow({2, 1, 0}, 40, 1, kWordGap);
        layOutRow({2, 1}, 48, 1, kWordGap);
        return layOutRow({0}, 32, 1, kWordGap);
    }
    if (m_wordCount == 4) {
        layOutRow({3, 2}, 48, 1, kWordGap);
        return layOutRow({1, 0}, 32, 1, kWordGap);
    }
    // Five words are split three over two. Only the upper row is tested for room, and when it is
    // too wide it is drawn at three quarters of its size with a narrower gap.
    const bool fits = w(2) + kWordGap + w(3) + kWordGap + w(4) < room;
    layOutRow({4, 3, 2}, 48, fits ? 1 : 0.75f, fits ? kWordGap : 6);
    layOutRow({1, 0}, 32, 1, kWordGap);
}

// Runs a step the given number of seconds from now. Animate adds its steps in one go, so their
// times all count from the same start and not from the step before.
void BadgeCompletionScene::addStep(float at, const std::function<void()>& step) {
    runAction(Sequence::create(DelayTime::create(at), CallFunc::create(step), nullptr));
}

// Can be called again at any time: it stops what is running, hides what is to fade in and starts
// over. With three words they appear at 1.75, 2.0 and 2.25 s, the words drop at 4.5 s and the coin
// part starts at 4.75 s.
void BadgeCompletionScene::Animate() {
    stopAllActions();
    m_coinContainer->removeAllChildrenWithCleanup(true);
    m_wordContainer->stopAllActions();
    // The last run ended with this node moved down, so it is put back before the words show.
    m_wordContainer->setPosition(Vec2::ZERO);
    completionFadeIn(m_gradient, kCompletionFade);
    m_starburst->PlayAnimation();
    completionFadeIn(m_starburst, kCompletionFade);
    completionFadeIn(m_badgeButton, kCompletionFade);
    m_badgeHolder->stopAllActions();
    m_badgeHolder->setScale(0);
    m_badgeHolder->runAction(ScaleTo::create(kCompletionFade, 1));
    for (Node* node : {static_cast<Node*>(m_nameLabel), static_cast<Node*>(m_titleLabel),
                       static_cast<Node*>(m_youDrewLabel)})
        node->setOpacity(0);
    for (Label* label : m_wordLabels) label->setOpacity(0);
    addStep(0.5f, [this] {
        SoundManager::GetInstance()->PlaySound(SoundTrackReveal);
        completionFadeIn(m_nameLabel, kCompletionFade);
        completionFadeIn(m_titleLabel, kCompletionFade);
    });
    addStep(1.25f, [this] { completionFadeIn(m_youDrewLabel, kCompletionFade); });
    const unsigned n = m_wordCount;
    for (unsigned k = 1; k <= n; ++k) {
        // Counts down from the last used label, which is the leftmost of the upper row, so the
        // words appear in reading order and end with label 0.
        Label* label = m_wordLabels[n - k];
        addStep(1.5f + 0.25f * static_cast<float>(k), [label] {
            SoundManager::GetInstance()->PlaySound(SoundTrackWordsPopping);
            completionFadeIn(label, kCompletionFade);
        });
    }
    const float footer = 1.5f + static_cast<float>(n);
    addStep(footer, [this] {
        m_wordContainer->setPositionY(0);
        // Clears the spot for "you earned", which stands at the same position as "you drew".
        m_wordContainer->runAction(MoveBy::create(0.25f, Vec2(0, -kFooterDrop)));
    });
    AnimateCoins(footer + 0.25f);
}

// Shows the caption, then one coin with a "+10" for each full ten of the reward, then the total. A
// reward of 25 gives two coins but a total of "+25"; one below 10 gives no coins, and the total
// follows the caption directly.
void BadgeCompletionScene::AnimateCoins(float start) {
    m_youEarnedLabel->setOpacity(0);
    m_coinTotalLabel->setOpacity(0);
    m_coinTotalLabel->setString("+" + std::to_string(m_reward));
    SpriteFrame* coinFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName(kCompletionCoinFrame);
    if (coinFrame == nullptr) return;
    addStep(start, [this] { completionFadeIn(m_youEarnedLabel, kCompletionFade); });
    const int n = m_reward >= 10 ? m_reward / 10 : 0;
    float at = start + kCompletionFade;
    if (n > 0) {
        const float W = Director::getInstance()->getVisibleSize().width;
        const float c = coinFrame->getOriginalSize().width;
        // Neighbours stand two thirds of a coin apart, so each overlaps the next by a third.
        const float s = 2 * c / 3;
        const Vec2 earned = m_youEarnedLabel->getPosition();
        for (int i = 0; i < n; ++i) {
            const float x = W / 2 - static_cast<float>(n) * s / 2 + c / 2 + static_cast<float>(i) * s;
            Sprite* coin = Sprite::createWithSpriteFrame(coinFrame);
            coin->setName("acoin");
            coin->setVisible(false);
            coin->setPosition(x, earned.y - 6 * DisplaySettings::DoubleMarginY);
            m_coinContainer->addChild(coin);
            Label* plus = completionLabel("+10", 5, DisplaySettings::ColorWhite);
            plus->setOpacity(0);
            plus->setPosition(x, earned.y - 4 * DisplaySettings::DoubleMarginY);
            m_coinContainer->addChild(plus, 3);
            // Every coin starts its own action now, so its delay covers the whole wait since
            // Animate began; coins follow each other by half a second.
            const float delay = at + 0.5f * static_cast<float>(i);
            coin->runAction(Sequence::create(DelayTime::create(delay), Show::create(),
                                             EaseBounceOut::create(MoveBy::create(0.1f, Vec2(0, 25))),
                                             MoveBy::create(0.01f, Vec2(0, 30)), DelayTime::create(0.0001f),
                                             EaseBounceIn::create(MoveBy::create(0.1f, Vec2(0, -25))),
                                             nullptr));
            plus->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(0.1f),
                                             FadeOut::create(1.0f), nullptr));
        }
        // The last coin starts 0.5 * (n - 1) s after the first, and its "+10" needs 0.1 s to
        // appear and 1.0 s to fade. Three coins from 5.25 s on put the total at 7.35 s.
        at += 0.5f * static_cast<float>(n - 1) + 1.1f;
    }
    addStep(at, [this] { completionFadeIn(m_coinTotalLabel, kCompletionFade); });
}

void BadgeCompletionScene::OnBadgeButtonClicked(Ref*) {
    if (GameboardModel* board = completionBoard()) board->setState(GameboardModel::STATE_BADGES, true, true);
}

// Acts as soon as a finger goes down, without waiting for its release. Touches the badge button
// takes don't get here, so they lead to the badges and not to the main state.
bool BadgeCompletionScene::onSceneTouchBegan(Touch*, Event*) {
    if (GameboardModel* board = completionBoard()) board->setState(GameboardModel::STATE_MAIN, true, true);
    return true;
}
