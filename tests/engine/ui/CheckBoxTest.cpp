/*
 * Drives one check box with injected touches and direct calls, then compares the order of its
 * events and the state of its renderers. The fixture loads the sprite frames first, since placed()
 * names its images as frames; placed() then hooks three listeners up to one shared log, lets a
 * frame pass and empties the log, so that a test reads just what its own actions caused. A log
 * entry is the event kind with its number, and touches also carry the selection at that moment.
 */
#include "ui/CheckBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "UIFixture.h"
#include "base/ObjectFactory.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

using namespace cocos2d;
using cocos2d::ui::CheckBox;
using cocos2d::ui::Widget;

namespace {

// Check boxes of the standard sprite sheet's frames ("plain.png" 24 x 16 as the background) in the middle
// of the frame; every event lands in one log in the order it came.
class CheckBoxTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(cctest::writeSpriteSheet(_folder, "sheet", sheet, 2));
    }

    // The background and the cross are the same in every box; an empty name leaves that image out,
    // and the box must then show that state by scaling or greying what it has.
    CheckBox* placed(const std::string& pressed, const std::string& bgDisabled, const std::string& crossDisabled) {
        CheckBox* box = CheckBox::create("plain.png", pressed, "small.png", bgDisabled, crossDisabled,
                                         Widget::TextureResType::PLIST);
        box->setPosition(Vec2(240, 160));
        // The sign is read while the listener runs, so "touch2+" proves that the box was toggled
        // before the touch was reported. The box is captured as a plain pointer because it holds
        // this listener itself.
        box->addTouchEventListener([this, box](Ref*, Widget::TouchEventType type) {
            _log.push_back("touch" + std::to_string(static_cast<int>(type)) + (box->isSelected() ? "+" : "-"));
        });
        box->addClickEventListener([this](Ref*) { _log.emplace_back("click"); });
        box->addEventListener([this](Ref*, CheckBox::EventType type) {
            _log.push_back("select" + std::to_string(static_cast<int>(type)));
        });
        scene()->addChild(box);
        stepFrame();
        // Drops whatever the set-up and the first frame logged.
        _log.clear();
        return box;
    }
    CheckBox* fiveImages() { return placed("trim_left.png", "trim_corner.png", "wide_rotated.png"); }

    cctest::TempFolder _folder;
    std::vector<std::string> _log;
};

TEST_F(CheckBoxTest, ATapSelectsThenReportsEndedTheClickAndTheSelection) {
    CheckBox* box = fiveImages();
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
    tap(240, 160);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
    // The touch begins unselected and its end already sees the new state; select0 stands for
    // selected and select1 for unselected.
    const std::vector<std::string> selected = {"touch0-", "touch2+", "click", "select0"};
    EXPECT_EQ(_log, selected);
    _log.clear();
    tap(240, 160);
    const std::vector<std::string> unselected = {"touch0+", "touch2-", "click", "select1"};
    EXPECT_EQ(_log, unselected);
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
}

TEST_F(CheckBoxTest, ATouchEndingOutsideStillTogglesButIsCancelledWithoutAClick) {
    CheckBox* box = fiveImages();
    down(240, 160);
    move(400, 300);
    up(400, 300);
    EXPECT_TRUE(box->isSelected());
    // The move still sees the old selection, and the release outside toggles before touch3 goes
    // out. Only the click is missing compared with a tap.
    const std::vector<std::string> expected = {"touch0-", "touch1-", "touch3+", "select0"};
    EXPECT_EQ(_log, expected);
    _log.clear();
    down(240, 160);
    cancel(240, 160);  // a cancelled touch does not toggle
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(_log, (std::vector<std::string>{"touch0+", "touch3+"}));
}

TEST_F(CheckBoxTest, SetSelectedShowsTheCrossAndSendsNothing) {
    int generic = 0;
    CheckBox* box = fiveImages();
    // Counts calls of the generic listener: two setSelected() calls must leave it at 0, and a
    // whole tap, with its touch, click and selection events, must raise it by just 1.
    box->addCCSEventListener([&](Ref*, int) { ++generic; });
    box->setSelected(true);
    EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
    box->setSelected(false);
    EXPECT_TRUE(_log.empty());
    EXPECT_EQ(generic, 0);
    tap(240, 160);
    EXPECT_EQ(generic, 1);
}

TEST_F(CheckBoxTest, WithAllFiveImagesTheDisabledLooksUseTheDisabledImages) {
    CheckBox* box = fiveImages();
    box->setSelected(true);
    box->setBright(false);
    EXPECT_FALSE(box->getRendererBackground()->isVisible());
    EXPECT_TRUE(box->getRendererBackgroundDisabled()->isVisible());
    EXPECT_TRUE(box->getRendererFrontCrossDisabled()->isVisible());
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
    // Back to bright before the cross is taken off, so that the second setBright(false) enters the
    // disabled look from an unselected box.
    box->setBright(true);
    box->setSelected(false);
    box->setBright(false);
    EXPECT_TRUE(box->getRendererBackgroundDisabled()->isVisible());
    EXPECT_FALSE(box->getRendererFrontCrossDisabled()->isVisible());
    box->setBright(true);
    EXPECT_TRUE(box->getRendererBackground()->isVisible());
    EXPECT_FALSE(box->getRendererBackgroundDisabled()->isVisible());
}

TEST_F(CheckBoxTest, WithoutDisabledImagesTheDisabledLookIsGrey) {
    CheckBox* box = placed("", "", "");
    box->setSelected(true);
    box->setBright(false);
    stepFrame();
    EXPECT_TRUE(box->getRendererBackground()->isVisible());
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
    // The background stays visible here and changes its shader state instead of giving way to
    // another sprite.
    EXPECT_EQ(box->getRendererBackground()->getGLProgramState(), box->getGrayGLProgramState());
    const cctest::RgbaImage frame = readFrame();
    const uint8_t* p = pixel(frame, 240, 160);
    // The cross is hidden, so the middle pixel belongs to the background. Equal channels mean
    // grey, and the test for non-zero rules out a black pixel where nothing was drawn.
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] != 0);
    box->setBright(true);
    EXPECT_EQ(box->getRendererBackground()->getGLProgramState(), box->getNormalGLProgramState());
}

TEST_F(CheckBoxTest, AStretchedBoxFitsItsImagesAndAPressAddsATenthToEachScale) {
    CheckBox* box = placed("", "", "");
    // Must come before setContentSize(): while the box adapts to its content, its size follows the
    // image and not the caller.
    box->ignoreContentAdaptWithSize(false);
    box->setContentSize(Size(48, 64));
    stepFrame();
    Sprite* background = box->getRendererBackground();
    // 48 / 24 = 2 across and 64 / 16 = 4 up; the image sits at half the box size, (24, 32).
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 4.0f);
    EXPECT_EQ(background->getPosition(), Vec2(24, 32));
    EXPECT_FLOAT_EQ(box->getRendererFrontCross()->getScaleX(), 6.0f);  // the 8 x 8 cross fills the box too
    down(240, 160);
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.1f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 4.1f);
    // While pressed the cross takes the background's scale plus a tenth, 4 + 0.1, and not one
    // worked out from its own height of 8.
    EXPECT_FLOAT_EQ(box->getRendererFrontCross()->getScaleY(), 4.1f);
    up(240, 160);
    EXPECT_FLOAT_EQ(background->getScaleX(), 2.0f);
}

TEST_F(CheckBoxTest, WithAPressedImagePressingSwapsTheBackground) {
    CheckBox* box = fiveImages();
    down(240, 160);
    EXPECT_FALSE(box->getRendererBackground()->isVisible());
    EXPECT_TRUE(box->getRendererBackgroundSelected()->isVisible());
    // With a pressed image the press is shown by the swap alone, so no tenth is added.
    EXPECT_FLOAT_EQ(box->getRendererBackground()->getScaleX(), 1.0f);
    up(240, 160);
    EXPECT_TRUE(box->getRendererBackground()->isVisible());
}

TEST_F(CheckBoxTest, IsMadeByNameAndClonesSelectionAndCallback) {
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("CheckBox");
    ASSERT_NE(info, nullptr);
    auto* made = dynamic_cast<CheckBox*>(info->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "CheckBox");
    EXPECT_FALSE(made->isSelected());

    CheckBox* model = fiveImages();
    model->setSelected(true);
    auto* copy = dynamic_cast<CheckBox*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(copy->getContentSize(), Size(24, 16));
    // The clone never entered the scene, yet its event reaches this log: the selection listener
    // was copied along. setSelected() on the model sent nothing, so this is the one entry.
    copy->dispatchSelectChangedEvent(false);
    EXPECT_EQ(_log, (std::vector<std::string>{"select1"}));
}

}  // namespace

namespace {

// The scene is the box's only owner: the click listener that takes the box away frees it unless the
// touch being handled keeps it until the selection has been reported.
TEST_F(CheckBoxTest, AClickListenerMayRemoveTheBoxItBelongsTo) {
    CheckBox* box = fiveImages();
    // Replaces the click listener from placed(), which is why the log below holds one "click" and
    // not two.
    box->addClickEventListener([this, box](Ref*) {
        _log.emplace_back("click");
        box->removeFromParent();
    });
    // Drops the reference that create() left to the autorelease pool; without this the pool would
    // keep the box alive and the test would prove nothing.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(box->getReferenceCount(), 1u);
    // The removal is checked through the scene's child count, because the box may be gone after
    // the tap and its pointer must not be used.
    const ssize_t sceneChildren = scene()->getChildrenCount();
    tap(240, 160);
    EXPECT_EQ(scene()->getChildrenCount(), sceneChildren - 1);
    const std::vector<std::string> expected = {"touch0-", "touch2+", "click", "select0"};
    EXPECT_EQ(_log, expected);
}

}  // namespace
