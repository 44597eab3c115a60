#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/SpriteFrameCache.h"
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
#include "game/view/screens/gameboard/DrawingTitleBar.h"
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

template <class Base>
class DrawingInfoViewBase : public Base {
protected:
    float W() const { return this->visible().width; }
    float H() const { return this->visible().height; }
    // Points of the overlay, whose origin is the visible part's bottom left.
    Vec2 at(float x, float y) const { return this->origin() + Vec2(x, y); }
    void tapAt(float x, float y) { this->tapAt(at(x, y)); }
    using Base::tapAt;
    cocos2d::Color3B pixel(float x, float y) { return this->pixelAt(at(x, y).x, at(x, y).y); }

    // The drawing board as its screen composes it: the shared canvas under the overlay, fitted
    // between the overlay's limits and the aspect ratio, the panel moved under the canvas.
    void composeBoard() {
        below = TouchCounter::create();
        this->scene()->addChild(below);
        auto* container = cocos2d::Node::create();
        container->setPosition(this->origin());
        this->scene()->addChild(container);
        overlay = GameboardDrawingInfoView::create();
        ASSERT_NE(overlay, nullptr);
        const int cap = static_cast<int>(W() * kAspectRatio);
        top = overlay->getDrawingAreaTopPosition();
        const int bottom = overlay->getDrawingAreaBottomPosition(Size(W(), cap));
        canvas = Size(W(), std::min<float>({H(), static_cast<float>(top - bottom), static_cast<float>(cap)}));
        area = DrawingArea::drawingAreaWithSize(canvas);
        container->addChild(area);
        area->reset();
        area->setAnchorPoint(Vec2(0, 0));
        area->setPosition(Vec2(0, top - canvas.height - 1));
        area->resizeDrawingVisibleArea(canvas);
        area->resizeDrawingArea(canvas, 0);
        overlay->adjustOnDrawingAreaSize(canvas);
        area->setInfoViewPointer(overlay);
        this->scene()->addChild(overlay);
        this->frames(2);
    }

    // The card's pictures and title, in world points, one point wider on every side.
    std::vector<Rect> cardContent() const {
        std::vector<Rect> rects;
        for (cocos2d::Node* node : std::vector<cocos2d::Node*>{
                 overlay->getHandSprite(), overlay->getSquiggleSprite(), overlay->getTapToTitle()}) {
            const Rect box = panelstest::PanelFixture::worldBox(node);
            rects.emplace_back(box.origin.x - 1, box.origin.y - 1, box.size.width + 2, box.size.height + 2);
        }
        return rects;
    }

    // Pixels of the window below the given height of the overlay that are not white, outside the given
    // world rectangles.
    int nonWhiteBelow(float height, const std::vector<Rect>& except) {
        this->stepFrame();
        const cctest::RgbaImage frame = this->readFrame();
        const Vec2 low = this->framePoint(at(0, 0));
        const Vec2 high = this->framePoint(at(W(), height));
        const float sx = this->glView()->getScaleX(), sy = this->glView()->getScaleY();
        const Rect viewport = this->glView()->getViewPortRect();
        int count = 0;
        for (int y = std::max(0, static_cast<int>(low.y)); y < static_cast<int>(high.y); ++y) {
            for (int x = std::max(0, static_cast<int>(low.x)); x < std::min(frame.width, static_cast<int>(high.x)); ++x) {
                const Vec2 p((x + 0.5f - viewport.origin.x) / sx, (y + 0.5f - viewport.origin.y) / sy);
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

using GameboardDrawingInfoViewTest = DrawingInfoViewBase<infoviewtest::InfoViewFixture>;
using DrawingInfoViewWindows = DrawingInfoViewBase<infoviewtest::InfoViewWindowTest>;

// The board as a player meets it at each window: the title bar along the top with its count, picture,
// lines and timer in it; the card until the first tap, then the palette under the bar and the tools
// under the canvas, everything in the window and the canvas between the two strips; the ink meter on
// the tools' top edge, across the window.
TEST_P(DrawingInfoViewWindows, TheBoardsBarsStripsAndCanvasLieInTheWindowAfterTheFirstTap) {
    composeBoard();
    const Rect window = visibleRect();
    DrawingTitleBar* bar = overlay->getTitleBar();
    bar->ShowTimer(true);
    const Rect title = worldBox(bar);
    EXPECT_TRUE(inside(title, window));
    EXPECT_NEAR(title.size.width, W(), 0.5f);
    EXPECT_NEAR(title.getMaxY(), window.getMaxY(), 0.5f);
    const Rect picture = worldBox(bar->getAvatar());
    const Rect timer = worldBox(bar->getTimerNode());
    EXPECT_TRUE(inside(picture, title));
    EXPECT_TRUE(inside(timer, title));
    for (cocos2d::Label* label : labelsUnder(bar)) {
        const Rect box = worldBox(label);
        EXPECT_TRUE(inside(box, title)) << label->getString() << " at " << box.origin.x << ", " << box.origin.y;
        EXPECT_GT(box.size.height, 4.0f) << label->getString();
    }
    // The second line's box, the longer text, ends before the timer.
    EXPECT_LE(worldBox(bar->getSecondLine()).getMaxX(), timer.getMinX() + 0.5f);
    EXPECT_TRUE(inside(worldBox(overlay->getTapToTitle()), window));

    tapAt(W() / 2, top - canvas.height / 2);
    EXPECT_FALSE(overlay->isTapToArmed());
    const Rect colours = worldBox(overlay->getColorSelectPanel());
    const Rect controls = worldBox(overlay->getDrawControlPanel());
    const Rect board = worldBox(area);
    EXPECT_TRUE(inside(colours, window)) << colours.origin.y << " + " << colours.size.height;
    EXPECT_TRUE(inside(controls, window)) << controls.origin.y;
    EXPECT_NEAR(controls.getMinY(), window.getMinY(), 0.5f) << "along the bottom edge";
    EXPECT_LE(board.getMaxY(), colours.getMinY() + 3) << "the canvas hangs from the palette";
    EXPECT_GE(colours.getMinY(), title.getMinY() - colours.size.height) << "the palette under the bar";
    EXPECT_NEAR(controls.getMaxY(), board.getMinY() + 1, 1.5f) << "the tools right under the canvas";

    InkMeter* meter = InkMeter::create();
    overlay->addInkMeterNode(meter);
    meter->setMeterValue(0.8f);
    const Rect ink = worldBox(meter);
    EXPECT_TRUE(inside(ink, window));
    EXPECT_NEAR(ink.size.width, W(), 0.5f);
    EXPECT_NEAR(ink.getMidY(), controls.getMaxY(), 0.5f);
    EXPECT_TRUE(inside(worldBox(meter->getMeterLabel()), ink));
    EXPECT_TRUE(inside(worldBox(meter->getMeterFill()), ink));
    EXPECT_NEAR(worldBox(meter->getMeterTrack()).getMaxX(), window.getMaxX() - 4, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawingInfoViewWindows, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         panelstest::windowTestName);

TEST_F(GameboardDrawingInfoViewTest, TheCardCoversTheBoardUntilTheFirstTapThenThePanelsAndBottomShow) {
    drawFramesSeen();
    panelstest::NotificationLog tapToStart({GameboardNotificationNames::TapToStart});
    composeBoard();
    const float barBottom = H() - DisplaySettings::GameScreenTitleBarHeight;
    // Left of the timer's place, right of the texts.
    const float yellowX = W() - DisplaySettings::GameScreenTitleBarHeight - 10;
    // The yellow strip darkens downwards; the blue strip holds the count at the left.
    auto yellowish = [](cocos2d::Color3B c) { return c.r >= 240 && c.g >= 190 && c.b <= 120; };
    EXPECT_TRUE(yellowish(pixel(yellowX, barBottom + 1))) << text(pixel(yellowX, barBottom + 1));
    EXPECT_TRUE(near(pixel(yellowX, H() - 1), infoviewtest::kYellow, 4)) << text(pixel(yellowX, H() - 1));
    EXPECT_TRUE(near(pixel(4, H() - 1), infoviewtest::kBlue, 4)) << text(pixel(4, H() - 1));
    EXPECT_EQ(nonWhiteBelow(barBottom, cardContent()), 0);
    EXPECT_GT(pixelsNear(worldBox(overlay->getSquiggleSprite()), rgb(infoviewtest::kSquiggle)), 20);

    tapAt(W() / 2, top - canvas.height / 2);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(pixel(W() / 2, top - canvas.height / 2), cocos2d::Color3B::WHITE);
    // The control panel's top edge meets the canvas's bottom edge; the bottom reaches up to the panel.
    DrawControlPanel* panel = overlay->getDrawControlPanel();
    // The canvas's top is the colour panel's y cut to whole points; the panel follows the exact y.
    EXPECT_NEAR(panel->getPositionY() + panel->getContentSize().height, top - canvas.height, 1.0f);
    // Where the window leaves room under the panel, the bottom fills it.
    if (panel->getPositionY() >= 2) {
        EXPECT_TRUE(near(pixel(W() / 2, 1), infoviewtest::kBottom));
        EXPECT_TRUE(near(pixel(W() / 2, panel->getPositionY() - 1), infoviewtest::kBottom));
    }
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(overlay->getColorSelectPanel()->isVisible());
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed});
}

TEST_F(GameboardDrawingInfoViewTest, TheArmedCardTakesTheFirstTouchAnywhereAndStartsTheTurnOnce) {
    panelstest::NotificationLog tapToStart({GameboardNotificationNames::TapToStart});
    panelstest::NotificationLog unpause({GameboardNotificationNames::Unpause});
    composeBoard();
    // On the title bar's strip, outside the card's own rectangle.
    tapAt(W() / 2, H() - 8);
    EXPECT_EQ(below->began, 0);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(unpause.count, 1);
    EXPECT_FALSE(overlay->isTapToArmed());
    EXPECT_FALSE(overlay->isInputEnabled());

    tapAt(W() / 2, top - canvas.height / 2);
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(unpause.count, 1);
}

TEST_F(GameboardDrawingInfoViewTest, TheCanvasHangsFromTheColourPanelAndLeavesRoomForTheControlPanel) {
    overlay = GameboardDrawingInfoView::create();
    scene()->addChild(overlay);
    ColorSelectPanel* colours = overlay->getColorSelectPanel();
    DrawControlPanel* controls = overlay->getDrawControlPanel();
    EXPECT_FLOAT_EQ(colours->getPositionY(), H() - 32 - 0.5f * colours->getContentSize().height - 3);
    EXPECT_EQ(overlay->getDrawingAreaTopPosition(), static_cast<int>(colours->getPositionY()));
    EXPECT_EQ(overlay->getDrawingAreaBottomPosition(Size(W(), 333)),
              static_cast<int>(controls->getContentSize().height));

    // A canvas taller than the room above the control panel moves nothing.
    overlay->adjustOnDrawingAreaSize(Size(W(), overlay->getTopPosition()));
    EXPECT_FLOAT_EQ(controls->getPositionY(), 0);
    EXPECT_FALSE(overlay->getBottomBackground()->isVisible());
}

TEST_F(GameboardDrawingInfoViewTest, TheBottomBackgroundIsExactlyTheGivenHeight) {
    overlay = GameboardDrawingInfoView::create();
    scene()->addChild(overlay);
    overlay->redrawBottomBG(Size(W(), 57));
    EXPECT_TRUE(overlay->getBottomBackground()->isVisible());
    EXPECT_FLOAT_EQ(overlay->getBottomBackground()->getBoundingBox().size.height, 57);
    EXPECT_FLOAT_EQ(overlay->getBottomBackground()->getBoundingBox().size.width, W());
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
        "chose for your friend, who then guesses it\"}}");
    GameboardDrawingInfoView* squeezed = GameboardDrawingInfoView::create();
    LocalizationManager::GetInstance()->LoadLanguage("en_us");
    EXPECT_LT(squeezed->getTapToTitle()->getScaleX(), 1);
    EXPECT_FLOAT_EQ(squeezed->getTapToTitle()->getBoundingBox().size.width, W());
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

    tapAt(100, H() / 2);
    EXPECT_EQ(tapToStart.count, 1);
    EXPECT_EQ(unpause.count, 1);
    EXPECT_TRUE(plain->getGuessTimerTooltip()->isVisible()) << "the armed card took the touch";

    tapAt(100, H() - 10);
    EXPECT_EQ(unpause.count, 1);
    EXPECT_TRUE(plain->getGuessTimerTooltip()->isVisible());

    tapAt(100, H() / 2);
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
        tapAt(W() / 2, top - canvas.height / 2);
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
        down(at(100, y).x, at(100, y).y);
        frames(1);
        for (float x = 104; x <= 140; x += 4) {
            move(at(x, y).x, at(x, y).y);
            frames(1);
        }
        up(at(140, y).x, at(140, y).y);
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
    drawFramesSeen();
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
    // The fill's end, as far as the ink used when the last stroke began.
    const float fillEdge = meter->getPositionX() + meter->getMeterFill()->getPositionX() +
                           meter->getMeterFill()->getContentSize().width;
    EXPECT_GT(meter->getMeterFill()->getContentSize().width, 0.75f * meter->getMeterFullSize().width);
    EXPECT_EQ(pixel(std::floor(fillEdge) - 2, edgeY), cocos2d::Color3B(189, 189, 189));
    EXPECT_EQ(pixel(std::floor(fillEdge) + 2, edgeY), cocos2d::Color3B(225, 225, 225));
}

TEST_F(GameboardDrawingInkTest, AllTheInkUsedRefusesTheStrokeAndOffersToSendWithoutAComment) {
    drawFramesSeen();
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
    ASSERT_TRUE(dialogSays("out_of_ink_menu"));
    EXPECT_EQ(submits.count, 0);
    tapDialogButton("out_of_ink_menu");
    EXPECT_EQ(pixel(120, strokeY - 40), cocos2d::Color3B::WHITE) << "no ink of the refused stroke";
    EXPECT_EQ(submits.count, 1);
    EXPECT_EQ(comments, std::vector<std::string>{""});
}

}  // namespace
