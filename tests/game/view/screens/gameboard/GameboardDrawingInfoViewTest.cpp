#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "2d/Label.h"
#include "GameConstants.h"
#include "InfoViewFixture.h"
#include "LocalizationManager.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/Tooltip.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/DrawControlPanel.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"
#include "game/view/screens/gameboard/InkMeter.h"
#include "ui/Widget.h"

using cocos2d::Rect;
using cocos2d::Size;
using cocos2d::Vec2;

namespace {

constexpr float kAspectRatio = 1.040625f;

// Every touch that reaches it, claimed without swallowing, as the nodes under the overlay would.
class TouchCounter : public cocos2d::Node {
public:
    static TouchCounter* create() {
        auto* node = new TouchCounter();
        node->init();
        node->autorelease();
        auto* listener = cocos2d::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [node](cocos2d::Touch*, cocos2d::Event*) {
            ++node->began;
            return true;
        };
        node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }
    int began = 0;
};

class GameboardDrawingInfoViewTest : public infoviewtest::InfoViewFixture {
protected:
    // The drawing board as its screen composes it: the shared canvas under the overlay, fitted
    // between the overlay's limits and the aspect ratio, the panel moved under the canvas.
    void composeBoard() {
        below = TouchCounter::create();
        scene()->addChild(below);
        auto* container = cocos2d::Node::create();
        scene()->addChild(container);
        overlay = GameboardDrawingInfoView::create();
        ASSERT_NE(overlay, nullptr);
        const int cap = static_cast<int>(kWidth * kAspectRatio);
        top = overlay->getDrawingAreaTopPosition();
        const int bottom = overlay->getDrawingAreaBottomPosition(Size(kWidth, cap));
        canvas = Size(kWidth,
                      std::min<float>({kHeight, static_cast<float>(top - bottom), static_cast<float>(cap)}));
        area = DrawingArea::drawingAreaWithSize(canvas);
        container->addChild(area);
        area->reset();
        area->setAnchorPoint(Vec2(0, 0));
        area->setPosition(Vec2(0, top - canvas.height - 1));
        area->resizeDrawingVisibleArea(canvas);
        area->resizeDrawingArea(canvas, 0);
        overlay->adjustOnDrawingAreaSize(canvas);
        area->setInfoViewPointer(overlay);
        container->addChild(overlay);
        frames(2);
    }

    // The card's pictures and title, in window points, one point wider on every side.
    std::vector<Rect> cardContent() const {
        std::vector<Rect> rects;
        cocos2d::Node* card = overlay->getTapToPanel();
        for (cocos2d::Node* node : std::vector<cocos2d::Node*>{
                 overlay->getHandSprite(), overlay->getSquiggleSprite(), overlay->getTapToTitle()}) {
            const Rect box = node->getBoundingBox();
            const Vec2 origin = card->convertToWorldSpace(box.origin);
            rects.emplace_back(origin.x - 1, origin.y - 1, box.size.width + 2, box.size.height + 2);
        }
        return rects;
    }

    // Pixels below the given height that are not white, outside the given rectangles.
    int nonWhiteBelow(int height, const std::vector<Rect>& except) {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Vec2 p(x + 0.5f, y + 0.5f);
                if (std::any_of(except.begin(), except.end(),
                                [&](const Rect& r) { return r.containsPoint(p); }))
                    continue;
                const uint8_t* px = frame.at(x, frame.height - 1 - y);
                if (px[0] != 255 || px[1] != 255 || px[2] != 255) ++count;
            }
        }
        return count;
    }

    TouchCounter* below = nullptr;
    GameboardDrawingInfoView* overlay = nullptr;
    DrawingArea* area = nullptr;
    Size canvas;
    int top = 0;
};

TEST_F(GameboardDrawingInfoViewTest, TheCardCoversTheBoardUntilTheFirstTapThenThePanelsAndBottomShow) {
    panelstest::NotificationLog tapToStart({GameboardNotificationNames::TapToStart});
    composeBoard();
    const int barBottom = kHeight - 32;
    EXPECT_TRUE(near(pixelAt(300, barBottom), infoviewtest::kYellow));
    EXPECT_TRUE(near(pixelAt(300, kHeight - 1), infoviewtest::kYellow));
    EXPECT_TRUE(near(pixelAt(4, barBottom + 16), infoviewtest::kBlue));
    EXPECT_EQ(nonWhiteBelow(barBottom, cardContent()), 0);
    const Vec2 hand = centre(overlay->getHandSprite());
    EXPECT_TRUE(near(pixelAt(static_cast<int>(hand.x), static_cast<int>(hand.y)), infoviewtest::kHand));

    tap(160, 300);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_TRUE(near(pixelAt(160, 5), infoviewtest::kBottom));
    EXPECT_EQ(pixelAt(160, top - static_cast<int>(canvas.height) / 2), cocos2d::Color3B::WHITE);
    // The control panel's top edge meets the canvas's bottom edge; the bottom reaches up to the panel.
    DrawControlPanel* panel = overlay->getDrawControlPanel();
    // The canvas's top is the colour panel's y cut to whole points; the panel follows the exact y.
    EXPECT_NEAR(panel->getPositionY() + panel->getContentSize().height, top - canvas.height, 1.0f);
    EXPECT_TRUE(near(pixelAt(160, static_cast<int>(panel->getPositionY()) - 1), infoviewtest::kBottom));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(overlay->getColorSelectPanel()->isVisible());
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed});
}

TEST_F(GameboardDrawingInfoViewTest, TheArmedCardTakesTheFirstTouchAnywhereAndStartsTheTurnOnce) {
    panelstest::NotificationLog tapToStart({GameboardNotificationNames::TapToStart});
    panelstest::NotificationLog unpause({GameboardNotificationNames::Unpause});
    composeBoard();
    // On the title bar's strip, outside the card's own rectangle.
    tap(160, kHeight - 8);
    EXPECT_EQ(below->began, 0);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(unpause.count, 1);
    EXPECT_FALSE(overlay->isTapToArmed());
    EXPECT_FALSE(overlay->isInputEnabled());

    tap(160, 300);
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(unpause.count, 1);
}

TEST_F(GameboardDrawingInfoViewTest, TheCanvasHangsFromTheColourPanelAndLeavesRoomForTheControlPanel) {
    overlay = GameboardDrawingInfoView::create();
    scene()->addChild(overlay);
    ColorSelectPanel* colours = overlay->getColorSelectPanel();
    DrawControlPanel* controls = overlay->getDrawControlPanel();
    EXPECT_FLOAT_EQ(colours->getPositionY(), kHeight - 32 - 0.5f * colours->getContentSize().height - 3);
    EXPECT_EQ(overlay->getDrawingAreaTopPosition(), static_cast<int>(colours->getPositionY()));
    EXPECT_EQ(overlay->getDrawingAreaBottomPosition(Size(kWidth, 333)),
              static_cast<int>(controls->getContentSize().height));

    // A canvas taller than the room above the control panel moves nothing.
    overlay->adjustOnDrawingAreaSize(Size(kWidth, overlay->getTopPosition()));
    EXPECT_FLOAT_EQ(controls->getPositionY(), 0);
    EXPECT_FALSE(overlay->getBottomBackground()->isVisible());
}

TEST_F(GameboardDrawingInfoViewTest, TheBottomBackgroundIsExactlyTheGivenHeight) {
    overlay = GameboardDrawingInfoView::create();
    scene()->addChild(overlay);
    overlay->redrawBottomBG(Size(kWidth, 57));
    EXPECT_TRUE(overlay->getBottomBackground()->isVisible());
    EXPECT_FLOAT_EQ(overlay->getBottomBackground()->getBoundingBox().size.height, 57);
    EXPECT_FLOAT_EQ(overlay->getBottomBackground()->getBoundingBox().size.width, kWidth);
}

TEST_F(GameboardDrawingInfoViewTest, AStrokeOrASwatchClosesTheOpenPenSizes) {
    overlay = GameboardDrawingInfoView::create();
    scene()->addChild(overlay);
    overlay->getDrawControlPanel()->ShowPanels(true, false);
    ASSERT_TRUE(overlay->getDrawControlPanel()->getPencilSizePanel()->isVisible());
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::HideSizePanel);
    EXPECT_FALSE(overlay->getDrawControlPanel()->getPencilSizePanel()->isVisible());
}

TEST_F(GameboardDrawingInfoViewTest, ACardTitleWiderThanTheCardIsSqueezedToItsWidth) {
    overlay = GameboardDrawingInfoView::create();
    EXPECT_FLOAT_EQ(overlay->getTapToTitle()->getScaleX(), 1);

    LocalizationManager::GetInstance()->GetStringTable().LoadJsonString(
        "{\"game_screen\":{\"tap_to_draw\":\"Tap anywhere on this card to start drawing the word you "
        "chose\"}}");
    GameboardDrawingInfoView* squeezed = GameboardDrawingInfoView::create();
    LocalizationManager::GetInstance()->LoadLanguage("en_us");
    EXPECT_LT(squeezed->getTapToTitle()->getScaleX(), 1);
    EXPECT_FLOAT_EQ(squeezed->getTapToTitle()->getBoundingBox().size.width, kWidth);
}

// An overlay that keeps taking touches after its card: the base's own listener at work.
class PlainOverlay : public AbstractGameboardInfoView {
public:
    static PlainOverlay* create() {
        auto* view = new PlainOverlay();
        view->init();
        view->enableForInput(true);
        view->autorelease();
        return view;
    }
    void createIcons() override {}
    void layout() override {}
    void removeInfoView() override {}
};

TEST_F(GameboardDrawingInfoViewTest, AfterTheCardTheTitleStripIsLeftAloneAndOtherTouchesHideTheTimerHint) {
    panelstest::NotificationLog tapToStart({GameboardNotificationNames::TapToStart});
    panelstest::NotificationLog unpause({GameboardNotificationNames::Unpause});
    gameboard->setState(GameboardModel::STATE_BLITZQUIZ, false, false);
    PlainOverlay* plain = PlainOverlay::create();
    scene()->addChild(plain);
    frames(1);
    ASSERT_TRUE(plain->getGuessTimerTooltip()->isVisible());

    tap(100, 200);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(unpause.count, 1);
    EXPECT_TRUE(plain->getGuessTimerTooltip()->isVisible()) << "the armed card took the touch";

    tap(100, kHeight - 10);
    EXPECT_EQ(unpause.count, 1);
    EXPECT_TRUE(plain->getGuessTimerTooltip()->isVisible());

    tap(100, 200);
    EXPECT_EQ(unpause.count, 2);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_FALSE(plain->getGuessTimerTooltip()->isVisible());
}

struct TooltipCase {
    const char* name;
    GameboardModel::State state;
    bool seenBefore;
    bool shown;
};

class GameboardGuessTimerTooltipTest : public GameboardDrawingInfoViewTest,
                                       public ::testing::WithParamInterface<TooltipCase> {};

TEST_P(GameboardGuessTimerTooltipTest, ShowsOnlyInTheTimedGameAndOnlyOncePerUser) {
    const TooltipCase& c = GetParam();
    if (c.seenBefore) tutorial.see(AbstractGameboardInfoView::kGuessTimerTutorialMask);
    gameboard->setState(c.state, false, false);
    overlay = GameboardDrawingInfoView::create();
    EXPECT_EQ(overlay->getGuessTimerTooltip()->isVisible(), c.shown);
    EXPECT_TRUE(tutorial.seen(AbstractGameboardInfoView::kGuessTimerTutorialMask) ||
                c.state != GameboardModel::STATE_BLITZQUIZ);
    // The next overlay of the same user, even one never touched, does not show it again.
    EXPECT_FALSE(GameboardDrawingInfoView::create()->getGuessTimerTooltip()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    States, GameboardGuessTimerTooltipTest,
    ::testing::Values(TooltipCase{"TimedGameUnseen", GameboardModel::STATE_BLITZQUIZ, false, true},
                      TooltipCase{"TimedGameSeen", GameboardModel::STATE_BLITZQUIZ, true, false},
                      TooltipCase{"DrawingUnseen", GameboardModel::STATE_DRAWING, false, false},
                      TooltipCase{"GuessingUnseen", GameboardModel::STATE_GUESSING, false, false}),
    [](const ::testing::TestParamInfo<TooltipCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The drawing turn's side of the canvas: every command it sends goes into the board's recorder.
class RecordingTarget : public cocos2d::Ref {
public:
    explicit RecordingTarget(DrawingRecorder* recorder) : m_recorder(recorder) {}
    void processDrawingCommand(DrawingCommand* command) {
        if (command->type == 4) ++penDowns;
        m_recorder->recordCommand(command);
    }
    int penDowns = 0;

private:
    DrawingRecorder* m_recorder;
};

class GameboardDrawingInkTest : public GameboardDrawingInfoViewTest {
protected:
    void SetUp() override {
        GameboardDrawingInfoViewTest::SetUp();
        ErrorPopup::ResetQueue();
        GameConstants::SetInkMaxSize(1);
        recorder = gameboard->getDrawingRecorder();
        recorder->reset();
        GameboardDrawingInfoView::PlugIntoCanvas();
        DrawingSendConfirmationPopup::Links& send = DrawingSendConfirmationPopup::GetLinks();
        send.hasActiveGame = [] { return true; };
        send.setLastDrawComment = [this](const std::string& comment) { comments.push_back(comment); };
    }
    void TearDown() override {
        // The canvas's reset lets its meter go, as leaving the board does.
        if (area) area->reset();
        DrawingArea::GetLinks() = DrawingArea::Links();
        DrawingSendConfirmationPopup::GetLinks() = DrawingSendConfirmationPopup::Links();
        if (target) target->release();
        ErrorPopup::ResetQueue();
        GameboardDrawingInfoViewTest::TearDown();
        GameConstants::SetInkMaxSize(0);
    }

    // The board after the first tap, recording into the gameboard's recorder.
    void startDrawing() {
        composeBoard();
        tap(160, 300);
        target = new RecordingTarget(recorder);
        area->setDrawingTarget(
            target, static_cast<DrawingArea::TargetFunction>(&RecordingTarget::processDrawingCommand));
        area->setIsInteractive(true);
        recorder->startRecording();
        frames(2);
    }

    // Fills the track to the size with small moves.
    void fillTrackTo(uint32_t size) {
        while (recorder->getTrack().getSize() < size) {
            DrawingCommand move(DrawingCommand::PEN_MOVE);
            move.x = static_cast<float>(fillX += (size - recorder->getTrack().getSize() == 3 ? 50 : 1));
            recorder->recordCommand(&move);
        }
    }

    // A short horizontal stroke across the canvas at the given height.
    void stroke(float y) {
        down(100, y);
        frames(1);
        for (float x = 104; x <= 140; x += 4) {
            move(x, y);
            frames(1);
        }
        up(140, y);
        frames(3);
    }

    ErrorPopup* dialog() const {
        ErrorPopup* found = nullptr;
        for (cocos2d::Node* child : scene()->getChildren()) {
            if (auto* d = dynamic_cast<ErrorPopup*>(child)) found = d;
        }
        return found;
    }

    static cocos2d::Label* findLabel(cocos2d::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
            if (label->getString() == text) return label;
        }
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Label* found = findLabel(child, text)) return found;
        }
        return nullptr;
    }

    static std::string text(const std::string& key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }

    bool dialogSays(const std::string& key) const {
        ErrorPopup* d = dialog();
        return d && findLabel(d, text(key + ".message")) != nullptr;
    }

    void tapDialogButton(const std::string& key) {
        cocos2d::Label* button = findLabel(dialog(), text(key + ".button"));
        ASSERT_NE(button, nullptr);
        tapAt(centre(button));
        frames(2);
    }

    InkMeter* meterInOverlay() const {
        for (cocos2d::Node* child : overlay->getChildren()) {
            if (auto* meter = dynamic_cast<InkMeter*>(child)) return meter;
        }
        return nullptr;
    }

    DrawingRecorder* recorder = nullptr;
    RecordingTarget* target = nullptr;
    std::vector<std::string> comments;
    int fillX = 0;
};

TEST_F(GameboardDrawingInkTest, ThreeQuartersOfTheInkShowTheMeterOnTheControlPanelsTopEdge) {
    startDrawing();
    const float strokeY = top - canvas.height / 2;
    stroke(strokeY);
    EXPECT_EQ(meterInOverlay(), nullptr);
    EXPECT_EQ(dialog(), nullptr);

    fillTrackTo(static_cast<uint32_t>(0.75f * 992) + 1);
    stroke(strokeY - 20);
    InkMeter* meter = meterInOverlay();
    ASSERT_NE(meter, nullptr);
    ASSERT_TRUE(dialogSays("low_ink_menu"));
    tapDialogButton("low_ink_menu");
    ASSERT_EQ(dialog(), nullptr);

    // The meter's middle lies on the control panel's top edge: track and fill on that row.
    const float edgeY = overlay->getDrawControlPanel()->getPositionY() +
                        overlay->getDrawControlPanel()->getContentSize().height;
    EXPECT_FLOAT_EQ(meter->getPositionY() + meter->getContentSize().height / 2, edgeY);
    const float used = gameboard->getDrawingRecorderUsagePercentage();
    const float fillEdge =
        infoviewtest::kInkLabelWidth + 9 + used * (kWidth - infoviewtest::kInkLabelWidth - 13);
    EXPECT_EQ(pixelAt(static_cast<int>(fillEdge) - 2, static_cast<int>(edgeY)),
              cocos2d::Color3B(189, 189, 189));
    EXPECT_EQ(pixelAt(static_cast<int>(fillEdge) + 2, static_cast<int>(edgeY)),
              cocos2d::Color3B(225, 225, 225));
}

TEST_F(GameboardDrawingInkTest, AllTheInkUsedRefusesTheStrokeAndOffersToSendWithoutAComment) {
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    startDrawing();
    const float strokeY = top - canvas.height / 2;
    fillTrackTo(760);
    stroke(strokeY);
    tapDialogButton("low_ink_menu");
    const int penDowns = target->penDowns;

    fillTrackTo(992);
    stroke(strokeY - 40);
    EXPECT_EQ(target->penDowns, penDowns);
    EXPECT_EQ(pixelAt(120, static_cast<int>(strokeY - 40)), cocos2d::Color3B::WHITE);
    ASSERT_TRUE(dialogSays("out_of_ink_menu"));
    EXPECT_EQ(submits.count, 0);
    tapDialogButton("out_of_ink_menu");
    EXPECT_EQ(submits.count, 1);
    EXPECT_EQ(comments, std::vector<std::string>{""});
}

}  // namespace
