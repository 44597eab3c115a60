/*
 * Draws progress as a row of nine-patch segments in a container node: the first currentProgress
 * segments wear the filled frame, the rest the empty one. The setters clamp their value, call the
 * matching change hook to add, remove or restyle segments, and finish with UpdateLayout. init has
 * to succeed before they are used, since they rely on the container and the frames it makes.
 */
#include "game/ui/FragmentedProgressBar.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "BundleFrame.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;

namespace {

// The frame a name stands for: the image file of that name, else the sprite frame of that name. A name
// that is neither is a frame missing from the bundle: the shared placeholder stands in, so that the bar
// still builds and lays out. The copy is autoreleased; null only when not even a placeholder was made.
SpriteFrame* copyFrameNamed(const std::string& name) {
    if (!name.empty() && FileUtils::getInstance()->isFileExist(name)) {
        if (Sprite* sprite = Sprite::create(name); sprite != nullptr && sprite->getSpriteFrame() != nullptr)
            return sprite->getSpriteFrame()->clone();
    }
    SpriteFrame* frame = BundleFrame::FrameOrPlaceholder(name);
    return frame != nullptr ? frame->clone() : nullptr;
}

// Turns pixel measures into points: at a content scale factor of 2, an inset rectangle (10, 10,
// 20, 20) becomes (5, 5, 10, 10).
Rect dividedBy(const Rect& rect, float factor) {
    return Rect(rect.origin.x / factor, rect.origin.y / factor, rect.size.width / factor, rect.size.height / factor);
}

}  // namespace

FragmentedProgressBar::FragmentedProgressBar() = default;

FragmentedProgressBar::~FragmentedProgressBar() {
    CC_SAFE_RELEASE(emptyFrame);
    CC_SAFE_RELEASE(filledFrame);
}

bool FragmentedProgressBar::init(const std::string& emptyFrameName, const std::string& filledFrameName,
                                 const Rect& emptyInsetsIn, const Rect& filledInsetsIn, const Color3B& emptyColourIn,
                                 const Color3B& filledColourIn, float spacingX) {
    container = Node::create();
    if (!container) return false;
    addChild(container);

    SpriteFrame* empty = copyFrameNamed(emptyFrameName);
    if (!empty) return false;
    // With equal names both states share one copy. It is then retained twice below and released
    // twice in the destructor.
    SpriteFrame* filled = filledFrameName == emptyFrameName ? empty : copyFrameNamed(filledFrameName);
    if (!filled) return false;
    // Stored only once both frames exist: after a failed init the fields hold no frame that the
    // destructor would release without a matching retain.
    emptyFrame = empty;
    filledFrame = filled;

    emptyInsets = emptyInsetsIn;
    filledInsets = filledInsetsIn;
    emptyColour = emptyColourIn;
    filledColour = filledColourIn;
    spacing = spacingX;
    // Starting at 0 makes setTotalProgress(1) see a change and create the first segment, for which
    // the frames, insets and colours above must be set.
    totalProgress = 0;
    currentProgress = 0;
    setTotalProgress(1);
    setProgressBarSize(Size(1, 1));
    // The copies are autoreleased; without these retains they would be gone once the pool drains.
    emptyFrame->retain();
    filledFrame->retain();
    return true;
}

void FragmentedProgressBar::setTotalProgress(unsigned int total) {
    if (total == totalProgress) return;
    const unsigned int oldTotal = totalProgress;
    // A total of 0 becomes 1, which keeps the division in UpdateLayout valid.
    totalProgress = std::max(total, 1u);
    // Going from 5 of 8 to a total of 3 gives 3 of 3. No restyling is needed: segments leave from
    // the end, and added ones start empty, beyond the current progress.
    currentProgress = std::min(currentProgress, totalProgress);
    OnFragmentCountChanged(oldTotal, totalProgress);
    UpdateLayout();
}

void FragmentedProgressBar::setCurrentProgress(unsigned int current) {
    // Clamped before the comparison, so asking for 9 on a full bar of 5 changes nothing.
    current = std::min(current, totalProgress);
    if (current == currentProgress) return;
    const unsigned int oldCurrent = currentProgress;
    currentProgress = current;
    OnProgressChanged(oldCurrent, currentProgress);
    UpdateLayout();
}

void FragmentedProgressBar::setSpacingX(float spacingX) {
    if (spacingX == spacing) return;
    spacing = spacingX;
    UpdateLayout();
}

const Size& FragmentedProgressBar::getProgressBarSize() const { return container->getContentSize(); }

void FragmentedProgressBar::setProgressBarSize(const Size& size) {
    if (container->getContentSize().equals(size)) return;
    // Neither side goes below 1. Only the container is resized here; the node's own content size
    // changes through setContentSize.
    container->setContentSize(Size(std::max(size.width, 1.0f), std::max(size.height, 1.0f)));
    UpdateLayout();
}

void FragmentedProgressBar::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // Before init there is no container to size.
    if (container) setProgressBarSize(size);
}

void FragmentedProgressBar::OnFragmentCountChanged(unsigned int /*oldTotal*/, unsigned int newTotal) {
    while (segments.size() < newTotal) {
        auto* segment = ui::Scale9Sprite::create();
        segment->setScale9Enabled(true);
        UpdateFragmentProperties(segment, emptyFrame, emptyInsets, emptyColour);
        container->addChild(segment);
        segments.push_back(segment);
    }
    while (segments.size() > newTotal) {
        container->removeChild(segments.back(), true);
        segments.pop_back();
    }
}

void FragmentedProgressBar::OnProgressChanged(unsigned int /*oldCurrent*/, unsigned int newCurrent) {
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i < newCurrent) {
            UpdateFragmentProperties(segments[i], filledFrame, filledInsets, filledColour);
        } else {
            UpdateFragmentProperties(segments[i], emptyFrame, emptyInsets, emptyColour);
        }
    }
}

void FragmentedProgressBar::UpdateFragmentProperties(ui::Scale9Sprite* segment, SpriteFrame* frame,
                                                     const Rect& insets, const Color3B& colour) {
    // Remembered and put back below, so that swapping the frame cannot change the segment's
    // laid-out size.
    const Size size = segment->getContentSize();
    segment->setSpriteFrame(frame);
    segment->setCapInsets(dividedBy(insets, Director::getInstance()->getContentScaleFactor()));
    segment->setContentSize(size);
    segment->setColor(colour);
}

void FragmentedProgressBar::UpdateLayout() {
    const Size& barSize = container->getContentSize();
    const float n = static_cast<float>(totalProgress);
    // Positive gaps are taken out of the segments: a bar of 100 with 4 segments and spacing 4
    // gives 25 - 3 = 22 each, and 4 * 22 + 3 * 4 = 100.
    const float width = spacing > 0 ? barSize.width / n - spacing * (n - 1) / n : barSize.width / n;
    float x = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        ui::Scale9Sprite* segment = segments[i];
        // With negative spacing each segment after the first is widened by the overlap. At 100
        // wide, 4 segments and spacing -4, they span 0 to 25, 21 to 50, 46 to 75 and 71 to 100, so
        // the row still fills the bar.
        const float overlap = (spacing < 0 && i > 0) ? -spacing : 0.0f;
        segment->setContentSize(Size(width + overlap, barSize.height));
        const Vec2& anchor = segment->getAnchorPoint();
        const Size& size = segment->getContentSize();
        // The position refers to the anchor point, so the anchor's share of the size is added to
        // put the left edge at x and the bottom at 0.
        segment->setPosition(x + anchor.x * size.width, anchor.y * size.height);
        // Earlier segments draw over later ones, so an overlap hides the left end of the following
        // segment.
        segment->setLocalZOrder(-static_cast<int>(i));
        x += size.width + spacing;
    }
}
