/*
 * Adds two things to FragmentedProgressBar: a picture of its own for the last fragment, and an
 * icon with text on chosen fragments. The overridden hooks let the base do its work first and then
 * correct the last fragment or the rewards. _rewardNodes runs parallel to segments by index, with
 * null where no reward was set. Reward nodes join _rewardLayer only during layout, which also
 * sizes and colours them.
 */
#include "NoAdsProgressBar.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "platform/FileUtils.h"
#include "ui/Scale9Sprite.h"

namespace {

constexpr const char* kNoAdsLastEmpty = "bg_rect_white.png";
constexpr const char* kNoAdsLastFilled = "bg_rect_green.png";

cocos2d::SpriteFrame* NoAdsFrame(const std::string& name) { return BundleFrame::FrameOrPlaceholder(name); }

// A file of that name is tried first; if there is none or it does not load, the name is looked up
// as a bundle frame.
cocos2d::Sprite* NoAdsIcon(const std::string& name) {
    if (!name.empty() && cocos2d::FileUtils::getInstance()->isFileExist(name)) {
        if (cocos2d::Sprite* sprite = cocos2d::Sprite::create(name)) return sprite;
    }
    return BundleFrame::SpriteOrPlaceholder(name);
}

}  // namespace

NoAdsProgressBar* NoAdsProgressBar::create(const std::string& emptyFrame, const std::string& filledFrame,
                                           const cocos2d::Rect& emptyInsets,
                                           const cocos2d::Rect& filledInsets,
                                           const cocos2d::Color3B& emptyColour,
                                           const cocos2d::Color3B& filledColour, float spacing) {
    auto* bar = new (std::nothrow) NoAdsProgressBar();
    if (bar != nullptr &&
        bar->init(emptyFrame, filledFrame, emptyInsets, filledInsets, emptyColour, filledColour, spacing)) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool NoAdsProgressBar::init(const std::string& emptyFrame, const std::string& filledFrame,
                            const cocos2d::Rect& emptyInsets, const cocos2d::Rect& filledInsets,
                            const cocos2d::Color3B& emptyColour, const cocos2d::Color3B& filledColour,
                            float spacing) {
    // setProgressBarSize, OnFragmentCountChanged and UpdateRewardIconsLayout test _rewardLayer for
    // null, so they can also run before the layer below is made.
    if (!FragmentedProgressBar::init(emptyFrame, filledFrame, emptyInsets, filledInsets, emptyColour,
                                     filledColour, spacing))
        return false;
    _rewardLayer = cocos2d::Node::create();
    if (_rewardLayer == nullptr) return false;
    _rewardLayer->setAnchorPoint(cocos2d::Vec2::ZERO);
    _rewardLayer->setContentSize(getProgressBarSize());
    // One step above the container in drawing order, so that icons and texts appear over it.
    addChild(_rewardLayer, container->getLocalZOrder() + 1);
    _rewardNodes.assign(getTotalProgress(), nullptr);
    return true;
}

cocos2d::Node* NoAdsProgressBar::CreateRewardIconAndTextNode(const std::string& icon,
                                                             const std::string& text) {
    auto* node = cocos2d::Node::create();
    node->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    cocos2d::Sprite* sprite = NoAdsIcon(icon);
    sprite->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    cocos2d::Label* label = cocos2d::Label::createWithTTF(text, Fonts::GOTHAMNARROW_BOLD, 6);
    // The system font stands in when the font file cannot be loaded, so that a label is still
    // there to lay out.
    if (label == nullptr) label = cocos2d::Label::createWithSystemFont(text, Fonts::GOTHAMNARROW_BOLD, 6);
    label->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    label->setTextColor(DisplaySettings::FadeGray);
    label->setAlignment(cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::CENTER);
    // The text shrinks to fit the dimensions that UpdateRewardIconsLayout sets later from the
    // fragment's size.
    label->setOverflow(cocos2d::Label::Overflow::SHRINK);
    label->enableWrap(true);
    label->setLineSpacing(0);
    // The order of these two calls matters: UpdateRewardIconsLayout takes child 0 as the icon and
    // casts child 1 to a label.
    node->addChild(sprite);
    node->addChild(label);
    return node;
}

void NoAdsProgressBar::setProgressBarSize(const cocos2d::Size& size) {
    // Each side is raised to at least 1, so (0, 12) becomes (1, 12), and the layer and the base
    // receive the same size.
    const cocos2d::Size raised(std::max(size.width, 1.0f), std::max(size.height, 1.0f));
    if (_rewardLayer != nullptr) _rewardLayer->setContentSize(raised);
    FragmentedProgressBar::setProgressBarSize(raised);
}

void NoAdsProgressBar::UpdateLayout() {
    // The base goes first because the rewards are placed from the positions and sizes of the
    // segments.
    FragmentedProgressBar::UpdateLayout();
    UpdateRewardIconsLayout();
}

void NoAdsProgressBar::OnFragmentCountChanged(unsigned int oldTotal, unsigned int newTotal) {
    FragmentedProgressBar::OnFragmentCountChanged(oldTotal, newTotal);
    // Going from 3 fragments to 5, the old total of 3 sends segments[2] back to the ordinary
    // picture while segments[4] gets the special one. Going from 5 to 3 there is no former last
    // fragment left to restore.
    UpdateLastFragmentTexture(oldTotal);
    if (_rewardLayer == nullptr) return;
    // Nodes beyond the new total leave the layer before resize drops the only pointers to them
    // here. Shrinking from 5 to 3 removes those in slots 3 and 4; growing adds null slots.
    for (size_t i = newTotal; i < _rewardNodes.size(); ++i) {
        if (_rewardNodes[i] != nullptr) _rewardNodes[i]->removeFromParentAndCleanup(true);
    }
    _rewardNodes.resize(newTotal, nullptr);
}

void NoAdsProgressBar::OnProgressChanged(unsigned int oldCurrent, unsigned int newCurrent) {
    FragmentedProgressBar::OnProgressChanged(oldCurrent, newCurrent);
    UpdateLastFragmentTexture(oldCurrent);
}

// The argument is a count, not an index: 0 means there is no fragment to restore, and 4 means
// segments[3]. It serves both for an old total and for an old progress.
void NoAdsProgressBar::UpdateLastFragmentTexture(unsigned int previous) {
    const unsigned int total = getTotalProgress();
    // Does nothing while there are fewer segments than the total, since the last one is reached
    // through the total.
    if (segments.size() < total || total == 0) return;
    if (previous != 0 && previous < total) {
        // If progress falls from 4 to 2 in a bar of 5, previous is 4 and segments[3] turns empty;
        // if it rises from 2 to 4, segments[1] stays filled.
        const bool filled = getCurrentProgress() >= previous;
        UpdateFragmentProperties(segments[previous - 1], filled ? filledFrame : emptyFrame,
                                 filled ? filledInsets : emptyInsets, filled ? filledColour : emptyColour);
    }
    const bool complete = getCurrentProgress() == total;
    cocos2d::SpriteFrame* frame = NoAdsFrame(complete ? kNoAdsLastFilled : kNoAdsLastEmpty);
    // Falls back to the ordinary picture of the same state when the lookup gives no frame.
    if (frame == nullptr) frame = complete ? filledFrame : emptyFrame;
    UpdateFragmentProperties(segments[total - 1], frame, complete ? filledInsets : emptyInsets,
                             complete ? filledColour : emptyColour);
}

// The index counts from zero, and one outside the bar is ignored. A reward already in the slot is
// taken off the layer first, so that two never lie on one fragment.
void NoAdsProgressBar::setRewardIconAndText(unsigned int index, const std::string& icon,
                                            const std::string& text) {
    if (index >= getTotalProgress() || index >= _rewardNodes.size()) return;
    if (_rewardNodes[index] != nullptr) _rewardNodes[index]->removeFromParentAndCleanup(true);
    // The new node is autoreleased and has no parent yet; adding it to _rewardLayer during layout
    // is what keeps it alive.
    _rewardNodes[index] = CreateRewardIconAndTextNode(icon, text);
    UpdateRewardIconsLayout();
}

void NoAdsProgressBar::UpdateRewardIconsLayout() {
    if (_rewardLayer == nullptr) return;
    // Negative spacing means that neighbouring fragments overlap: a spacing of -4 gives an overlap
    // of 4, while zero or positive spacing gives none.
    const float overlap = getSpacingX() < 0 ? -getSpacingX() : 0;
    const float gap = 0.4f * DisplaySettings::DefaultMarginX;
    for (size_t i = 0; i < _rewardNodes.size() && i < segments.size(); ++i) {
        cocos2d::Node* node = _rewardNodes[i];
        if (node == nullptr) continue;
        if (node->getParent() == nullptr) _rewardLayer->addChild(node);
        auto* icon = node->getChildren().at(0);
        auto* label = static_cast<cocos2d::Label*>(node->getChildren().at(1));
        const cocos2d::Size iconSize = icon->getContentSize();
        const cocos2d::Size fragment = segments[i]->getContentSize();
        // A fragment too narrow for any text shows its icon alone: a label of no width would shrink
        // its font without end.
        const float labelWidth = fragment.width - 3 - iconSize.width - overlap - gap;
        // For a fragment 60 wide, an icon 20, an overlap of 4 and a gap of 2, labelWidth is 31.
        // The label is then centred at 20 + 2 + 15.5 = 37.5, and the node is 53 wide.
        label->setVisible(labelWidth > 0);
        if (labelWidth > 0) label->setDimensions(labelWidth, fragment.height);
        const float width = labelWidth > 0 ? labelWidth : 0;
        const float row = std::max(iconSize.height, fragment.height);
        icon->setPosition(iconSize.width / 2, row / 2);
        label->setPosition(iconSize.width + gap + width / 2, row / 2);
        // With a progress of 2, the texts at indexes 0 and 1 are white and the rest grey.
        label->setTextColor(i < getCurrentProgress() ? DisplaySettings::ColorWhite
                                                     : DisplaySettings::FadeGray);
        node->setContentSize(cocos2d::Size(gap + iconSize.width + width, row));
        node->setPosition(segments[i]->getPosition() + cocos2d::Vec2(overlap, 0));
    }
}

// Null means either an index outside the bar or a fragment without a reward.
cocos2d::Node* NoAdsProgressBar::GetRewardNode(unsigned int index) const {
    return index < _rewardNodes.size() ? _rewardNodes[index] : nullptr;
}

cocos2d::ui::Scale9Sprite* NoAdsProgressBar::GetFragment(unsigned int index) const {
    return index < segments.size() ? segments[index] : nullptr;
}
