// The wall clock jumps while the game runs (a date set ahead, a machine asleep for weeks, a clock
// corrected after a start with a wrong date) on the launched game: the main screen, the drawing board
// (its surface steps every 1/30 s) and an e-mail popup's fields (every 0.1 s). The frame after each
// jump hands the scheduler at most the director's longest frame, nothing for a jump back, so no timer
// catches up on weeks of intervals; then the game answers the player as before.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScreenAuditFixture.h"
#include "base/Director.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/LoginScene.h"
#include "support/InjectedInput.h"
#include "ui/EditBox.h"

namespace gametest {
namespace {

struct ClockJump {
    const char* name;
    long seconds;
    float handedOn;  // what the frame after it gives the scheduler
};

constexpr long kDay = 24 * 3600;
const ClockJump kJumps[] = {{"+1 h", 3600, cocos2d::Director::MAX_FRAME_DELTA},
                            {"+14 d", 14 * kDay, cocos2d::Director::MAX_FRAME_DELTA},
                            {"+400 d", 400 * kDay, cocos2d::Director::MAX_FRAME_DELTA},
                            {"-1 d", -kDay, 0.0f}};

class ClockJumpTest : public ScreenAuditFixture {
protected:
    // Each jump in turn, each followed by its frame and an ordinary one.
    void JumpTheClock(const char* where) {
        // A frame of its own first: the first one after a start or a resume hands on nothing anyway.
        stepFrame();
        for (const ClockJump& jump : kJumps) {
            SCOPED_TRACE(std::string(where) + ", clock " + jump.name);
            _now.tv_sec += jump.seconds;
            stepFrame(0);
            EXPECT_EQ(director()->getDeltaTime(), jump.handedOn);
            stepFrame();
            EXPECT_NEAR(director()->getDeltaTime(), 1.0f / 60, 1e-4f);
        }
    }

    size_t RecordedBytes() const {
        auto* drawing = dynamic_cast<GameboardDrawingController*>(Board()->getCurrentController());
        return drawing && drawing->getRecorder() ? drawing->getRecorder()->getDrawingForSubmit().size() : 0;
    }

    template <typename T>
    T* Shown() const {
        T* top = nullptr;
        for (cocos2d::Node* child : director()->getRunningScene()->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) top = found;
        }
        return top;
    }
};

TEST_F(ClockJumpTest, OnTheMainScreenAndTheDrawingBoardTheGameGoesOn) {
    LaunchAt({960, 640});
    JumpTheClock("main screen");
    // The word choice's slide and a tap on the offered word still bring the board.
    ASSERT_TRUE(OpenDrawingBoard());

    JumpTheClock("drawing board");
    // The first tap puts the board's overlay away; a stroke across the middle is then recorded.
    const cocos2d::Rect visible = Window().visible;
    TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
    FramesUntil([] { return false; }, 40);
    const size_t before = RecordedBytes();
    const cocos2d::Vec2 from(visible.getMidX() - 60, visible.getMidY());
    DownAt(from);
    for (int i = 1; i <= 12; ++i) {
        MoveTo(from + cocos2d::Vec2(10.0f * static_cast<float>(i), 5.0f * static_cast<float>(i % 3)));
        stepFrame();
    }
    UpAt(from + cocos2d::Vec2(120, 0));
    FramesUntil([] { return false; }, 10);
    EXPECT_GT(RecordedBytes(), before);
}

TEST_F(ClockJumpTest, WithAnEditBoxOnScreenTheGameGoesOn) {
    LaunchWithoutAccountAt({960, 640});
    ASSERT_NE(ShownLoginScene(), nullptr);
    // Taps find the buttons where they were last drawn.
    for (int i = 0; i < 3; ++i) stepFrame();
    TapOn(ShownLoginScene()->GetEmailButton());
    ASSERT_TRUE(FramesUntil([this] { return Shown<EmailCreatePopup>() != nullptr; }, 60));
    std::function<cocos2d::ui::EditBox*(cocos2d::Node*)> field = [&](cocos2d::Node* node) {
        if (auto* box = dynamic_cast<cocos2d::ui::EditBox*>(node)) return box;
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::ui::EditBox* found = field(child)) return found;
        }
        return static_cast<cocos2d::ui::EditBox*>(nullptr);
    };
    cocos2d::ui::EditBox* box = field(Shown<EmailCreatePopup>());
    ASSERT_NE(box, nullptr);

    JumpTheClock("e-mail popup");
    // The field still takes a tap and what is typed.
    TapOn(box);
    stepFrame();
    for (size_t i = std::string(box->getText()).size(); i > 0; --i) {
        cctest::InjectedInput(gl()).key(cocos2d::GLKey::Backspace);
    }
    stepFrame();
    cctest::InjectedInput(gl()).text("late@example.com");
    stepFrame();
    EXPECT_EQ(std::string(box->getText()), "late@example.com");
}

}  // namespace
}  // namespace gametest
