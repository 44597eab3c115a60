/*
 * Lays out one box per milestone in a horizontal strip around the node's origin. A sample label
 * and a sample sprite fix a common scale and cell size, then a loop places each box and adds its
 * marks according to the manager's answer for that index. No child pointers are kept, so a changed
 * reward state needs a new node. Whoever shows freshly granted rewards must therefore create it
 * after the grant.
 */
#include "StreakChallengeRewardBox.h"

#include <algorithm>
#include <new>
#include <string>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "StreakChallengeManager.h"

using namespace cocos2d;

namespace {

Sprite* rewardBoxImage(bool collected) {
    if (collected)
        return Sprite::create(DisplaySettings::isIPad ? "blue_box_264x264.png" : "blue_box_132x132.png");
    return Sprite::create(DisplaySettings::isIPad ? "grey_box_264x264.png" : "grey_box_132x132.png");
}

Label* rewardBoxLabel(const std::string& text, float size) {
    return Label::createWithTTF(text, Fonts::GOTHAM_BLACK, size);
}

}  // namespace

StreakChallengeRewardBox* StreakChallengeRewardBox::create() {
    auto* made = new (std::nothrow) StreakChallengeRewardBox();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool StreakChallengeRewardBox::init() {
    if (!Node::init()) return false;
    StreakChallengeManager* manager = StreakChallengeManager::GetInstance(true);
    const int n = manager->GetNoOfMilestones();
    Sprite* probe = rewardBoxImage(false);
    // With no milestones or no box image the node stays empty, yet init succeeds, so the caller
    // still gets a usable node.
    if (n <= 0 || probe == nullptr) return true;
    Label* reference = rewardBoxLabel("200", 16);
    const Size referenceSize = reference->getBoundingBox().size;
    // The longer side of a sample three-digit number decides the box size, whatever the real
    // targets are.
    const float L = std::max(referenceSize.width, referenceSize.height);
    const Size box = probe->getContentSize();
    // For L = 40, a double margin of 10 and an image 132 high, s is 50 / 132, about 0.38, and the
    // box is drawn 50 high.
    const float s = (L + DisplaySettings::DoubleMarginY) / box.height;
    const Size cell(box.width * s, box.height * s + DisplaySettings::DefaultMarginY);
    const float W = static_cast<float>(n - 1) * kGap + static_cast<float>(n) * cell.width;
    for (int i = 0; i < n; ++i) {
        // With three cells 50 wide and a gap of 3, W is 156 and the left edges lie at -78, -25 and
        // 28, so the last box ends at 78.
        const Vec2 corner(-W / 2 + static_cast<float>(i) * (cell.width + kGap), -cell.height / 2);
        const bool collected = manager->IsRewarded(i);
        Sprite* image = rewardBoxImage(collected);
        // The corner depends only on the index, so a box whose image fails to load leaves its
        // place empty and the others do not shift.
        if (image == nullptr) continue;
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(corner);
        image->setScale(s);
        addChild(image);
        const std::string target = std::to_string(manager->GetMilestoneTarget(i));
        if (collected) {
            if (Sprite* tick =
                    Sprite::create(DisplaySettings::isIPad ? "tick_126x126.png" : "tick_62x62.png")) {
                tick->setPosition(corner.x + cell.width / 2, corner.y + 0.4f * cell.height);
                tick->setScale(0.9f * s);
                addChild(tick, 1);
            }
            Sprite* flag = Sprite::createWithSpriteFrameName("user_img_flag.png");
            // The target's width and position come from the flag, so without a flag the number is
            // left out too.
            if (flag == nullptr) continue;
            flag->setPosition(corner.x + DisplaySettings::DoubleMarginX,
                              corner.y + box.height * s - 1.2f * DisplaySettings::DoubleMarginY);
            addChild(flag, 2);
            Label* label =
                Label::createWithTTF(target, Fonts::GOTHAM_BLACK, 6, Size(flag->getContentSize().width, 0),
                                     TextHAlignment::CENTER, TextVAlignment::CENTER);
            label->setPosition(flag->getPosition() + Vec2(0, DisplaySettings::DefaultMarginY / 2));
            addChild(label, 3);
            continue;
        }
        // The scale is measured on "20" and the real target is set afterwards. All uncollected
        // numbers thus share one scale, and a three-digit target comes out wider instead of
        // smaller.
        Label* label = rewardBoxLabel("20", 18);
        label->setTextColor(DisplaySettings::ColorLightGray);
        const Size twenty = label->getContentSize();
        label->setScale((box.width * s - DisplaySettings::DoubleMarginX) / twenty.width,
                        (box.height * s - DisplaySettings::DoubleMarginY) / twenty.height);
        label->setPosition(corner.x + cell.width / 2,
                           corner.y + cell.height / 2 - DisplaySettings::DefaultMarginY / 2);
        label->setString(target);
        addChild(label, 1);
    }
    setContentSize(Size(W, cell.height));
    return true;
}
