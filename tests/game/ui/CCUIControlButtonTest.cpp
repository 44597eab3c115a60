/*
 * Exercises a button that keeps its title, colours, background, icon and offsets per state, and
 * checks which value wins, what is drawn and how touches are answered. The fixture makes plain
 * coloured frames, puts the button in the middle of the scene, and records the sounds asked for
 * and the control events sent. Tests change the button or touch it, step a frame so that the
 * change is drawn, and then compare pixels and records. One parameterised suite runs the same
 * fallback rule over the value tables, and another checks which buttons let a touch through to a
 * layer below.
 */
#include "game/ui/CCUIControlButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "GameSettings.h"
#include "SoundManager.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/ArtFixture.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using State = CCUIControlButton::State;
using EventType = CCUIControlButton::EventType;

namespace {

// Records the control events a button sends.
class EventLog : public Ref {
public:
    // Kept as plain numbers, so that tests can compare the list with 32 (TOUCH_UP_INSIDE) and 64
    // (TOUCH_UP_OUTSIDE).
    void onEvent(Ref*, EventType event) { events.push_back(static_cast<int>(event)); }
    std::vector<int> events;
};

// A layer under the buttons that counts the touches reaching it.
class Catcher : public Layer {
public:
    // Follows the cocos2d create pattern: the layer is returned autoreleased, and the scene it is
    // added to keeps it alive. The listener captures the bare pointer, which holds because the
    // listener is tied to that same node.
    static Catcher* make() {
        auto* layer = new Catcher();
        layer->init();
        layer->autorelease();
        auto* listener = EventListenerTouchOneByOne::create();
        // One expression counts the touch and claims it: after the increment the value is above 0,
        // so the answer is true.
        listener->onTouchBegan = [layer](Touch*, Event*) { return ++layer->began > 0; };
        layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        return layer;
    }
    int began = 0;
};

// Backgrounds 60 x 30 in red (normal), green and blue; a button centred at (240, 160).
class CCUIControlButtonTest : public gametest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        // The hook is global and captures this fixture, so TearDown has to clear it before the
        // fixture goes away.
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        // Each frame is one flat colour, so a single pixel tells which frame is on screen.
        frame("red.png", 60, 30, 255, 0, 0);
        frame("green.png", 60, 30, 0, 255, 0);
        frame("blue.png", 60, 30, 0, 0, 255);
        frame("icon.png", 20, 20, 255, 255, 0);
        // A new Ref starts with one reference, which the fixture holds until the release in
        // TearDown.
        log = new EventLog();
    }
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        GameSettings::SetSoundEnabled(true);
        log->release();
        ArtFixture::TearDown();
    }

    static ui::Scale9Sprite* nine(const char* name) { return ui::Scale9Sprite::createWithSpriteFrameName(name); }

    // Adds the button to the scene and subscribes the log to both kinds of release. A 60 x 30
    // button placed here spans 210 to 270 across and 145 to 175 up, which is where the tests'
    // touch points and samples come from.
    CCUIControlButton* place(CCUIControlButton* button) {
        EXPECT_NE(button, nullptr);
        button->setPosition(Vec2(240, 160));
        button->addTargetWithActionForControlEvents(log, cccontrol_selector(EventLog::onEvent),
                                                    EventType::TOUCH_UP_INSIDE | EventType::TOUCH_UP_OUTSIDE);
        // Order 1 puts the button above a layer added at order 0, so it is drawn over that layer
        // and asked about touches before it.
        scene()->addChild(button, 1);
        stepFrame();
        return button;
    }
    CCUIControlButton* backgroundButton() { return place(CCUIControlButton::create(nine("red.png"))); }

    // Steps a frame before reading, because a change made since the last step is not in the
    // picture yet.
    cctest::RgbaImage shown() {
        stepFrame();
        return readFrame();
    }

    // Tracks in the order they were asked for; a test that looks at its second touch alone clears
    // the list first.
    std::vector<SoundTrack> sounds;
    EventLog* log = nullptr;
};

// --- The fallback rule, table by table ---

enum class Table { Title, TitleColour, TitleLabel, Background, LabelOffset, Icon, IconOpacity, IconOffset, LayerColour };

// One question to one table. Values are named by the state's number, as the cases show: normal 1,
// highlighted 2, disabled 4, selected 8. An expected 8 therefore means that the selected state's
// value came back, whichever state was asked.
struct ResolveCase {
    const char* name;
    Table table;
    std::vector<State> set;  // states given a value of their own (a value that names the state)
    bool selected;
    State asked;
    int expected;  // the state whose value comes back, 0 for the table's empty value
    bool blackSelected = false;  // the selected state's title colour is set to black
    bool emptySelectedIcon = false;  // the selected state holds an empty icon entry
};

class CCUIControlButtonResolve : public CCUIControlButtonTest, public ::testing::WithParamInterface<ResolveCase> {
protected:
    // An icon button over a layer for the icon and layer tables; a label button over a background for
    // the others. Their initialisers give the normal state some entries: each case sets its own.
    CCUIControlButton* make(Table table) {
        if (table == Table::Icon || table == Table::IconOpacity || table == Table::IconOffset ||
            table == Table::LayerColour)
            return place(CCUIControlButton::create(nine("icon.png"), LayerColor::create(Color4B(1, 2, 3, 255), 50, 40)));
        // The label's text is empty so that the title case with no entries of its own can expect
        // an empty string.
        return place(CCUIControlButton::create(Label::createWithSystemFont("", "Arial", 12), nine("red.png")));
    }

    static int code(State s) { return static_cast<int>(s); }
    // The 7s keep each colour apart from black, the table's empty value. Selected, number 8, gives
    // (80, 7, 7), and the offset below gives (8, -8).
    static Color3B colourOf(int s) { return Color3B(static_cast<uint8_t>(10 * s), 7, 7); }
    static Vec2 offsetOf(int s) { return Vec2(static_cast<float>(s), static_cast<float>(-s)); }

    // Stores a value that names its state. Labels and sprites have no such number, so the pointer
    // is remembered under the state's number for expectValue to compare by identity; the comma
    // runs the store before the hand-over.
    void setValue(CCUIControlButton* b, Table table, State s) {
        const int n = code(s);
        switch (table) {
        case Table::Title: b->setTitleForState("t" + std::to_string(n), s); break;
        case Table::TitleColour: b->setTitleColorForState(colourOf(n), s); break;
        case Table::TitleLabel: labels[n] = Label::createWithSystemFont("l", "Arial", 12), b->setTitleLabelForState(labels[n], s); break;
        case Table::Background: sprites[n] = nine("green.png"), b->setBackgroundSpriteForState(sprites[n], s); break;
        case Table::LabelOffset: b->setTitleLabelOffsetForState(offsetOf(n), s); break;
        case Table::Icon: sprites[n] = nine("icon.png"), b->setIconForState(sprites[n], s); break;
        case Table::IconOpacity: b->setIconOpacityForState(static_cast<uint8_t>(n * 10), s); break;
        case Table::IconOffset: b->setIconOffsetForState(offsetOf(n), s); break;
        case Table::LayerColour: b->setBackgroundLayerColorForState(colourOf(n), s); break;
        }
    }

    // The mirror of setValue: the same number rebuilds the value, and 0 stands for the table's
    // empty one. Opacity needs no special case, since 0 * 10 is already its empty value.
    void expectValue(CCUIControlButton* b, Table table, State asked, int n) {
        switch (table) {
        case Table::Title: EXPECT_EQ(b->getTitleForState(asked), n ? "t" + std::to_string(n) : ""); break;
        case Table::TitleColour: EXPECT_EQ(b->getTitleColorForState(asked), n ? colourOf(n) : Color3B::BLACK); break;
        case Table::TitleLabel: EXPECT_EQ(b->getTitleLabelForState(asked), n ? labels[n] : nullptr); break;
        case Table::Background: EXPECT_EQ(b->getBackgroundSpriteForState(asked), n ? sprites[n] : nullptr); break;
        case Table::LabelOffset: EXPECT_EQ(b->getTitleLabelOffsetForState(asked), n ? offsetOf(n) : Vec2::ZERO); break;
        case Table::Icon: EXPECT_EQ(b->getIconForState(asked), n ? sprites[n] : nullptr); break;
        case Table::IconOpacity: EXPECT_EQ(b->getIconOpacityForState(asked), n * 10); break;
        case Table::IconOffset: EXPECT_EQ(b->getIconOffsetForState(asked), n ? offsetOf(n) : Vec2::ZERO); break;
        case Table::LayerColour: EXPECT_EQ(b->getBackgroundLayerColorForState(asked), n ? colourOf(n) : Color3B::BLACK); break;
        }
    }

    // Plain pointers used for comparison only; these maps do not retain what they point to.
    std::map<int, Node*> labels;
    std::map<int, ui::Scale9Sprite*> sprites;
};

TEST_P(CCUIControlButtonResolve, EveryGetterFallsBackByTheOneRule) {
    const ResolveCase& c = GetParam();
    CCUIControlButton* b = make(c.table);
    // The normal entries come first, then the two special ones for the selected state, and the
    // selection last, so that the getter is asked with all values in place.
    for (State s : c.set) setValue(b, c.table, s);
    if (c.blackSelected) b->setTitleColorForState(Color3B::BLACK, State::SELECTED);
    // A null icon is stored as an entry of its own. The lookup stops there and returns null,
    // although the normal state has an icon.
    if (c.emptySelectedIcon) b->setIconForState(nullptr, State::SELECTED);
    b->setSelected(c.selected);
    expectValue(b, c.table, c.asked, c.expected);
}

constexpr State N = State::NORMAL, H = State::HIGH_LIGHTED, D = State::DISABLED, S = State::SELECTED;

// The rule the cases trace: the asked state's own value first; failing that, on a selected button,
// the selected state's and then the highlighted one's; and last the normal one's. With normal and
// highlighted set, asking for selected gives 2 on a selected button but 1 on one that is not. A
// black selected title colour counts as not set, so the search moves on.
INSTANTIATE_TEST_SUITE_P(
    Rule, CCUIControlButtonResolve,
    ::testing::Values(
        ResolveCase{"own_value_first", Table::Title, {N, D}, true, D, 4},
        ResolveCase{"not_selected_goes_to_normal", Table::Title, {N, H}, false, S, 1},
        ResolveCase{"selected_takes_highlighted", Table::Title, {N, H}, true, S, 2},
        ResolveCase{"selected_prefers_its_own", Table::Title, {N, H, S}, true, S, 8},
        ResolveCase{"selected_lends_to_disabled", Table::Title, {N, S}, true, D, 8},
        ResolveCase{"no_title_at_all", Table::Title, {}, true, S, 0},
        ResolveCase{"black_selected_colour_takes_highlighted", Table::TitleColour, {N, H}, true, S, 2, true},
        ResolveCase{"black_selected_colour_takes_normal", Table::TitleColour, {N}, true, S, 1, true},
        ResolveCase{"label_selected_takes_highlighted", Table::TitleLabel, {N, H}, true, S, 2},
        ResolveCase{"background_not_selected", Table::Background, {N, H}, false, S, 1},
        ResolveCase{"background_selected", Table::Background, {N, H}, true, S, 2},
        ResolveCase{"offset_selected_lends_highlighted_to_disabled", Table::LabelOffset, {N, H}, true, D, 2},
        ResolveCase{"empty_icon_entry_counts", Table::Icon, {N}, true, S, 0, false, true},
        ResolveCase{"icon_own_highlighted_entry_when_asked", Table::Icon, {N, H}, false, H, 2},
        ResolveCase{"icon_opacity_without_entries_is_zero", Table::IconOpacity, {}, false, N, 0},
        ResolveCase{"icon_opacity_falls_to_normal", Table::IconOpacity, {N}, false, S, 1},
        ResolveCase{"icon_offset_selected", Table::IconOffset, {N, H}, true, S, 2},
        ResolveCase{"layer_colour_highlighted_asked_while_selected", Table::LayerColour, {N, S}, true, H, 8}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

// --- What a player sees and hears ---

TEST_F(CCUIControlButtonTest, AHighlightedBackgroundShowsOnlyWhileSelectedNeverOnTouch) {
    CCUIControlButton* button = backgroundButton();
    button->setBackgroundSpriteForState(nine("green.png"), State::HIGH_LIGHTED);
    EXPECT_TRUE(isColor(shown(), 240, 160, 255, 0, 0));
    down(240, 160);
    // Several frames pass with the finger down, so that a highlight or zoom started by the touch
    // would have had time to show.
    for (int i = 0; i < 6; ++i) stepFrame();
    EXPECT_TRUE(isColor(readFrame(), 240, 160, 255, 0, 0)) << "a touch does not highlight";
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << "nor zoom";
    up(240, 160);
    EXPECT_TRUE(isColor(shown(), 240, 160, 255, 0, 0));
    button->setSelected(true);
    EXPECT_TRUE(isColor(shown(), 240, 160, 0, 255, 0));
    button->setBackgroundSpriteForState(nine("blue.png"), State::SELECTED);
    EXPECT_TRUE(isColor(shown(), 240, 160, 0, 0, 255)) << "the selected state's own background wins";
    button->setSelected(false);
    EXPECT_TRUE(isColor(shown(), 240, 160, 255, 0, 0));
}

TEST_F(CCUIControlButtonTest, ABlackSelectedTitleColourFallsBack) {
    Label* label = Label::createWithSystemFont("Go", "Arial", 12);
    label->setColor(Color3B::WHITE);
    CCUIControlButton* button = place(CCUIControlButton::create(label, nine("red.png")));
    // Black for the selected state is treated as no colour, so selecting the button shows the
    // white the label was made with.
    button->setTitleColorForState(Color3B::BLACK, State::SELECTED);
    button->setSelected(true);
    EXPECT_EQ(button->getTitleLabel()->getColor(), Color3B::WHITE);
    button->setTitleColorForState(Color3B(255, 255, 0), State::HIGH_LIGHTED);
    // Selection goes off and on so that the title's colour is resolved again, now with a
    // highlighted entry that comes before the normal one.
    button->setSelected(false);
    button->setSelected(true);
    EXPECT_EQ(button->getTitleLabel()->getColor(), Color3B(255, 255, 0));
    EXPECT_FALSE(button->containsTitleColorForState(State::SELECTED));
}

// The layout run while the initialiser stores the title used to paint the label black before its
// colour was read, and a colour layer's own colour was lost the same way.
TEST_F(CCUIControlButtonTest, TitleAndLayerKeepTheColoursTheyWereMadeWith) {
    Label* label = Label::createWithSystemFont("WWWW", "Arial", 20);
    label->setColor(Color3B::WHITE);
    CCUIControlButton* button = place(CCUIControlButton::create(label, nine("red.png")));
    EXPECT_EQ(button->getTitleColorForState(State::NORMAL), Color3B::WHITE);
    const cctest::RgbaImage f = shown();
    int white = 0;
    // Counts over nearly the whole 60 x 30 background rather than at one point, because where the
    // strokes fall depends on the font.
    for (int x = 210; x < 270; ++x)
        for (int y = 146; y < 174; ++y) white += isColor(f, x, y, 255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 20) << "the title is drawn white on the red background";

    // This button is added later at the same order, so it covers the first. Its icon has no
    // opacity entry and is drawn transparent, which leaves the layer's own blue at the centre.
    place(CCUIControlButton::create(nine("icon.png"), LayerColor::create(Color4B(0, 0, 255, 255), 10, 10)));
    EXPECT_TRUE(isColor(shown(), 240, 160, 0, 0, 255));
}

TEST_F(CCUIControlButtonTest, HighlightingZoomsTo1Point1InAFiftiethAndBack) {
    CCUIControlButton* button = backgroundButton();
    button->setHighlighted(true);
    // An interval action takes its first tick as time zero whatever the step, so without this
    // empty step the next 0.025 s would be lost.
    stepFrame(0.0f);  // the action's first tick
    stepFrame(0.025f);
    // Half of the 0.05 s has passed, which puts an even zoom from 1 to 1.1 at about 1.05; the
    // bounds leave room on both sides.
    EXPECT_GT(button->getScale(), 1.02f);
    EXPECT_LT(button->getScale(), 1.08f);
    stepFrame(0.025f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    button->setHighlighted(false);
    button->setHighlighted(false);  // the second call replaces the first action
    stepFrame(0.0f);
    stepFrame(0.05f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // A finished action is removed from its node, so finding none under the tag shows that no zoom
    // was left running by the doubled call.
    EXPECT_EQ(button->getActionByTag(CCUIControlButton::kZoomActionTag), nullptr);
}

TEST_F(CCUIControlButtonTest, AReleaseInsideClicksAndAReleaseOutsideSends64Silently) {
    backgroundButton();
    tap(240, 160);
    EXPECT_EQ(log->events, std::vector<int>{32});
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
    // Only the sounds are cleared. The event list goes on growing, which is why the next check
    // expects both 32 and 64 but a single sound.
    sounds.clear();
    down(240, 160);
    // The point (400, 300) is well outside the button, yet the button still gets the end of the
    // touch because it claimed its beginning.
    move(400, 300);
    up(400, 300);
    EXPECT_EQ(log->events, (std::vector<int>{32, 64}));
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed});
}

// The first tap selects the button and shows blue. The second touch ends outside and still flips
// the selection, back to red.
TEST_F(CCUIControlButtonTest, ToggleModeFlipsTheSelectionEvenOnAReleaseOutside) {
    CCUIControlButton* button = backgroundButton();
    button->setBackgroundSpriteForState(nine("blue.png"), State::SELECTED);
    button->setToggle(true);
    tap(240, 160);
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(isColor(shown(), 240, 160, 0, 0, 255));
    down(240, 160);
    up(400, 300);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(isColor(shown(), 240, 160, 255, 0, 0));
}

// What one tap in the middle should cause: how many touches the layer below sees, and how many
// sounds play. An enabled button plays 2, one for the press and one for the release.
struct SwallowCase {
    const char* name;
    bool enabled, visible;
    int reachesBelow;
    size_t sounds;
};

class CCUIControlButtonSwallow : public CCUIControlButtonTest, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(CCUIControlButtonSwallow, DisabledButtonsSwallowSilentlyInvisibleOnesLetThrough) {
    const SwallowCase& c = GetParam();
    auto* below = Catcher::make();
    scene()->addChild(below, 0);
    CCUIControlButton* button = backgroundButton();
    // Set after the button is in the scene, so the case covers a button that changes while it is
    // already listening for touches.
    button->setEnabled(c.enabled);
    button->setVisible(c.visible);
    tap(240, 160);
    EXPECT_EQ(below->began, c.reachesBelow);
    EXPECT_EQ(sounds.size(), c.sounds);
    // The working button's events are left to the release test; here only a disabled or hidden one
    // must send none.
    if (!c.enabled || !c.visible) {
        EXPECT_TRUE(log->events.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Touches, CCUIControlButtonSwallow,
                         ::testing::Values(SwallowCase{"enabled", true, true, 0, 2},
                                           SwallowCase{"disabled", false, true, 0, 0},
                                           SwallowCase{"invisible", true, false, 1, 0}),
                         [](const ::testing::TestParamInfo<SwallowCase>& info) { return std::string(info.param.name); });

TEST_F(CCUIControlButtonTest, ADisabledButtonShowsItsDisabledBackgroundAndStaysDisabled) {
    CCUIControlButton* button = backgroundButton();
    button->setBackgroundSpriteForState(nine("blue.png"), State::DISABLED);
    button->setEnabled(false);
    EXPECT_TRUE(isColor(shown(), 240, 160, 0, 0, 255));
    // The tap must not move the button out of its disabled state, as press and release handling
    // would if it ran.
    tap(240, 160);
    EXPECT_EQ(button->getState(), State::DISABLED);
    button->setEnabled(true);
    EXPECT_TRUE(isColor(shown(), 240, 160, 255, 0, 0));
}

TEST_F(CCUIControlButtonTest, AnIconButtonSizesItsLayerAroundTheIconWithItsMargins) {
    CCUIControlButton* button =
        place(CCUIControlButton::create(nine("icon.png"), LayerColor::create(Color4B(0, 0, 255, 255), 10, 10)));
    button->setIconOpacityForState(255, State::NORMAL);
    // The layer is created 10 x 10 and grows to the icon plus margins of 24 at the sides and 12
    // above and below: 68 x 44. It reaches 34 from the centre, so the sample 30 to the left is
    // blue and the one 36 to the left is not.
    EXPECT_EQ(button->getContentSize(), Size(20 + 2 * 24, 20 + 2 * 12));
    const cctest::RgbaImage f = shown();
    EXPECT_TRUE(isColor(f, 240, 160, 255, 255, 0)) << "icon in the middle";
    EXPECT_TRUE(isColor(f, 240 - 30, 160, 0, 0, 255)) << "layer around it";
    EXPECT_FALSE(isColor(f, 240 - 36, 160, 0, 0, 255));

    button->setBackgroundLayerColorForState(Color3B(0, 255, 0), State::SELECTED);
    button->setSelected(true);
    EXPECT_TRUE(isColor(shown(), 240 - 30, 160, 0, 255, 0));
}

TEST_F(CCUIControlButtonTest, OpacityZeroFadesEveryChildUntilTheNextLayoutRestoresTheIconsOwn) {
    CCUIControlButton* button =
        place(CCUIControlButton::create(nine("icon.png"), LayerColor::create(Color4B(0, 0, 255, 255), 10, 10)));
    // The value 200 is neither transparent nor opaque, so getting it back after the layout can
    // only come from the state's own entry.
    button->setIconOpacityForState(200, State::NORMAL);
    EXPECT_EQ(button->getCurrentIcon()->getOpacity(), 200);
    button->setOpacity(0);
    EXPECT_EQ(button->getOpacity(), 0);
    // The button's opacity is written through to its children, and this overwrites the icon's 200
    // until the layout applies the entry again.
    for (Node* child : button->getChildren()) EXPECT_EQ(child->getOpacity(), 0);
    button->needsLayout();
    EXPECT_EQ(button->getCurrentIcon()->getOpacity(), 200);
}

TEST_F(CCUIControlButtonTest, AnIconWithoutAnOpacityEntryIsDrawnTransparent) {
    place(CCUIControlButton::create(nine("icon.png"), LayerColor::create(Color4B(0, 0, 255, 255), 10, 10)));
    // A missing entry reads as opacity 0, not as opaque, so the yellow icon leaves the layer's
    // blue to be seen.
    EXPECT_TRUE(isColor(shown(), 240, 160, 0, 0, 255));
}

TEST_F(CCUIControlButtonTest, ReplacingAndRemovingIconsKeepsOneIconOnTheButton) {
    CCUIControlButton* button =
        place(CCUIControlButton::create(nine("icon.png"), LayerColor::create(Color4B(0, 0, 255, 255), 10, 10)));
    ui::Scale9Sprite* own = button->getIconForState(State::NORMAL);
    // The button already owns this icon. A replacement that let go of the old one before taking
    // the new could free the very object it was about to store.
    button->setIconForState(own, State::NORMAL);  // the same icon again
    EXPECT_EQ(button->getIconForState(State::NORMAL), own);
    EXPECT_EQ(own->getParent(), button);
    button->setIconForState(nine("green.png"), State::NORMAL);
    // The lookup by tag returns the first child that matches, so an old icon left behind would be
    // found here instead of the current one.
    EXPECT_EQ(button->getChildByTag(CCUIControlButton::kIconTag), button->getCurrentIcon());
    // Removing the entry has to take the child off the button too, or the icon would still be
    // drawn with no entry behind it.
    button->removeIconForState(State::NORMAL);
    EXPECT_EQ(button->getCurrentIcon(), nullptr);
    EXPECT_EQ(button->getChildByTag(CCUIControlButton::kIconTag), nullptr);
    button->removeIconForState(State::SELECTED);  // no entry: nothing happens
}

TEST_F(CCUIControlButtonTest, TheBackButtonFormMovesItsTitleByTheStatesOffset) {
    Label* label = Label::createWithSystemFont("Back", "Arial", 12);
    CCUIControlButton* button = place(CCUIControlButton::create(label, nine("red.png")));
    button->setPreferredSize(Size(60, 30));
    // Read after the preferred size is set, since a new size can move the title; the difference
    // below is then the offset alone.
    const Vec2 centre = button->getTitleLabel()->getPosition();
    // A quarter of a quarter of the 60 width is 3.75, which is added to the centred position.
    button->setTitleLabelOffsetForState(Vec2(60 * 0.25f * 0.25f, 0), State::NORMAL);
    EXPECT_EQ(button->getTitleLabel()->getPosition(), centre + Vec2(3.75f, 0));
    EXPECT_EQ(button->getTitleForState(State::NORMAL), "Back");
}

}  // namespace
