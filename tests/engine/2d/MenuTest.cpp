/*
 * Drives menus and their items through simulated touches and checks which item is selected, which
 * callback runs and which touches fall through to what lies below. The fixture starts a scene, and
 * its helpers place items in window coordinates and send touches either straight to the GL view or
 * through the window, where they wait for the next frame. Callbacks append to a shared log and a
 * low-priority listener counts unclaimed touches, so a test reads its outcome from those two. Two
 * parameterised suites remove items during a callback or in mid-press, when the menu holds the
 * last reference to them. The last tests cover sprite, label and font items: their images, sizes,
 * zoom, colours and fonts.
 */
#include "2d/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/MenuItemFont.h"
#include "2d/MenuItemImage.h"
#include "2d/MenuItemLabel.h"
#include "2d/MenuItemSprite.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/PoolManager.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"
#include "support/InjectedInput.h"

using namespace cocos2d;

namespace {

// Menus in a running scene, touched through the GL view as a finger would (view coordinates, origin
// at the top left of the 480 x 320 frame). A listener below every scene-graph listener hears the
// touches the menu does not claim.
class MenuTest : public cctest::EngineGLTest {
protected:
    // The base class sets up first because the director is used right after it. The frame stepped
    // here lets the director take up the scene before a test adds menus to it.
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        _scene = Scene::create();
        director()->runWithScene(_scene);
        stepFrame();
        auto* below = EventListenerTouchOneByOne::create();
        // Returning false declines the touch, so this listener gets no moved or ended events for
        // it and the counter rises once per unclaimed touch, not once per event.
        below->onTouchBegan = [this](Touch*, Event*) {
            ++_unclaimed;
            return false;
        };
        // Scene-graph listeners have priority 0 and positive fixed priorities come after them, so
        // 1 puts this listener behind the menu's. A negative value would count touches before the
        // menu saw them.
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);
    }
    void TearDown() override {
        // Objects created since the last frame still have a reference in the autorelease pool.
        // They are let go here, ahead of the base class's teardown.
        PoolManager::getInstance()->getCurrentPool()->clear();
        cctest::EngineGLTest::TearDown();
    }

    // The menu's origin is the window's centre; tests place items in window coordinates.
    static Vec2 inWindow(float x, float y) { return Vec2(x - 240, y - 160); }

    // An item of 60 x 40 points centred at (x, y) of the window that logs its activation.
    MenuItem* item(const std::string& name, float x, float y) {
        // The name is captured by value because the callback outlives the argument. The size has
        // to be set by hand: an item made this way starts at 0 x 0 and cannot be hit.
        MenuItem* item = MenuItem::create([this, name](Ref*) { _fired.push_back(name); });
        item->setContentSize(Size(60, 40));
        item->setPosition(inWindow(x, y));
        return item;
    }

    // The order of the list becomes the order of the children, which decides the hit when items
    // overlap. The vector retains its items only while it lives, so afterwards the menu's own
    // references count.
    static Vector<MenuItem*> listOf(std::initializer_list<MenuItem*> items) {
        Vector<MenuItem*> list;
        for (MenuItem* item : items) list.pushBack(item);
        return list;
    }

    // An empty list is allowed and gives a menu without items. The menu is also held by the
    // autorelease pool until the next frame, so a test may still read it after removing it from
    // the scene, provided no frame has run.
    Menu* menuOf(std::initializer_list<MenuItem*> items) {
        Menu* menu = Menu::createWithArray(listOf(items));
        _scene->addChild(menu);
        return menu;
    }

    void down(float x, float y) { send(&GLView::handleTouchesBegin, x, y); }
    // The touch id must be the 0 that send() uses, or the view would not take this as the same
    // finger moving.
    void move(float x, float y) {
        intptr_t id = 0;
        float vx = x, vy = 320 - y;
        glView()->handleTouchesMove(1, &id, &vx, &vy);
    }
    void up(float x, float y) { send(&GLView::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { send(&GLView::handleTouchesCancel, x, y); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    // Touches as the window reports them, delivered by the next frame. Made on use: the shared context
    // is there only once the test has been set up.
    cctest::InjectedInput window() { return cctest::InjectedInput(gl()); }

    // Not retained here; the director holds the scene while it runs.
    Scene* _scene = nullptr;
    // Names in the order the callbacks ran, so comparing the whole vector catches extra, missing
    // and misordered calls alike.
    std::vector<std::string> _fired;
    int _unclaimed = 0;

private:
    // The handler chosen by the caller is the phase of the touch. Tests count y upwards from the
    // bottom and the view counts it downwards, so y is flipped: 100 becomes 220. The handlers take
    // arrays, hence a count of 1 and the addresses of single values.
    void send(void (GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y) {
        intptr_t id = 0;
        float vx = x, vy = 320 - y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }
};

// With the anchor ignored, the menu's origin sits at its position, (240, 160), and children count
// from there. That is the shift inWindow() undoes: window point (100, 100) is (-140, -60) inside
// the menu.
TEST_F(MenuTest, AMenuFillsTheWindowAndDescribesItself) {
    Menu* menu = menuOf({item("a", 100, 100)});
    EXPECT_EQ(menu->getContentSize(), Size(480, 320));
    EXPECT_EQ(menu->getPosition(), Vec2(240, 160));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");
    EXPECT_EQ(menu->getChildren().at(0)->getDescription(), "<MenuItem | tag = -1>");
    // This is the layer's own touch switch. It stays off although the menu does take touches, as
    // the following tests show.
    EXPECT_FALSE(menu->isTouchEnabled());
}

// Item a spans x 70 to 130 and b 270 to 330, both y 80 to 120. So x = 200 lies in neither and
// (300, 110) lies in b.
TEST_F(MenuTest, PressOnADragToBReleaseFiresOnlyB) {
    MenuItem* a = item("a", 100, 100);
    MenuItem* b = item("b", 300, 100);
    menuOf({a, b});
    down(100, 100);
    EXPECT_TRUE(a->isSelected());
    move(200, 100);  // between the two: nothing selected
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    move(300, 110);
    EXPECT_TRUE(b->isSelected());
    up(300, 110);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(_fired, (std::vector<std::string>{"b"}));
    // The menu claimed the touch when it began on a, so the listener below hears nothing of it,
    // even while the finger is between the items.
    EXPECT_EQ(_unclaimed, 0);
}

// The first touch ends away from the item. The second is cancelled while still over it, which must
// unselect the item without running its callback.
TEST_F(MenuTest, DraggingOffEveryItemOrCancellingActivatesNothing) {
    MenuItem* a = item("a", 100, 100);
    Menu* menu = menuOf({a});
    down(100, 100);
    move(400, 300);
    up(400, 300);
    down(100, 100);
    cancel(100, 100);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_TRUE(_fired.empty());
}

TEST_F(MenuTest, ADisabledItemNeverFiresAndTheTouchGoesBelow) {
    MenuItem* a = item("a", 100, 100);
    MenuItem* b = item("b", 300, 100);
    a->setEnabled(false);
    menuOf({a, b});
    tap(100, 100);
    down(300, 100);
    move(100, 100);  // onto the disabled item: not selected
    EXPECT_FALSE(a->isSelected());
    up(100, 100);
    EXPECT_TRUE(_fired.empty());
    // Only the tap that began on the disabled item counts. The second touch began on b and stayed
    // with the menu, even though it ended over a.
    EXPECT_EQ(_unclaimed, 1);
    a->activate();  // not even when asked directly
    EXPECT_TRUE(_fired.empty());
}

TEST_F(MenuTest, TouchesOutsideItemsOrOnSizelessItemsAreNotClaimed) {
    MenuItem* sizeless = MenuItem::create([this](Ref*) { _fired.push_back("sizeless"); });
    sizeless->setPosition(inWindow(200, 200));
    menuOf({item("a", 100, 100), sizeless});
    EXPECT_EQ(sizeless->getContentSize(), Size(0, 0));
    tap(10, 10);
    // This is the exact position of the sizeless item, so the miss comes from its zero size and
    // not from its place.
    tap(200, 200);
    EXPECT_EQ(_unclaimed, 2);
    EXPECT_TRUE(_fired.empty());
}

// The items cover x 70 to 130 and 80 to 140, and the tap at 105 is inside both. The item added
// later wins, and only one of them fires.
TEST_F(MenuTest, OfTwoOverlappingItemsTheLaterOneIsHit) {
    menuOf({item("under", 100, 100), item("over", 110, 100)});
    tap(105, 100);
    EXPECT_EQ(_fired, (std::vector<std::string>{"over"}));
}

TEST_F(MenuTest, AnInvisibleParentOrADisabledMenuClaimsNothing) {
    Node* holder = Node::create();
    _scene->addChild(holder);
    Menu* menu = Menu::createWithArray(listOf({item("a", 100, 100)}));
    holder->addChild(menu);
    // Only the parent is hidden; the menu's own visible flag stays true. The menu therefore has to
    // take its ancestors into account before it claims a touch.
    holder->setVisible(false);
    tap(100, 100);
    holder->setVisible(true);
    menu->setEnabled(false);
    tap(100, 100);
    // One tap went through while the parent was hidden and one while the menu was disabled. The
    // tap after both are restored shows that neither state sticks.
    EXPECT_EQ(_unclaimed, 2);
    menu->setEnabled(true);
    tap(100, 100);
    EXPECT_EQ(_fired, (std::vector<std::string>{"a"}));
}

TEST_F(MenuTest, RemovingTheSelectedItemOrLeavingTheSceneForgetsIt) {
    MenuItem* a = item("a", 100, 100);
    Menu* menu = menuOf({a, item("b", 300, 100)});
    down(100, 100);
    menu->removeChild(a);
    up(100, 100);
    EXPECT_TRUE(_fired.empty());

    down(300, 100);
    MenuItem* b = menu->getSelectedItem();
    ASSERT_NE(b, nullptr);
    // Keeps b valid for the checks below whatever the menu does with its children; matched by the
    // release at the end.
    b->retain();
    // The menu is read again after this. No frame has been stepped since it was created, so the
    // autorelease pool still holds it; a stepFrame() earlier in this test would take that
    // reference away.
    menu->removeFromParent();
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    up(300, 100);  // the view tracks the finger until it is lifted
    EXPECT_TRUE(_fired.empty());
    b->release();
}

TEST_F(MenuTest, TheCallbackMayRemoveTheMenu) {
    // Declared ahead of the item because the callback captures it by reference. It gets its value
    // before the tap, and the callback runs only inside this function, so the captured locals are
    // still alive.
    Menu* menu = nullptr;
    MenuItem* a = MenuItem::create([&](Ref* sender) {
        _fired.push_back(sender == a ? "a" : "?");
        menu->removeFromParent();
    });
    a->setContentSize(Size(60, 40));
    a->setPosition(inWindow(100, 100));
    menu = menuOf({a});
    tap(100, 100);
    EXPECT_EQ(_fired, (std::vector<std::string>{"a"}));
    EXPECT_EQ(_scene->getChildrenCount(), 1);  // the default camera only
}

// A callback that sets another in its own place goes on running from its own code (its captures are on
// the heap, which the address sanitizer watches); the new callback answers the next tap.
TEST_F(MenuTest, ACallbackThatSetsANewOneRunsToItsEndAndTheNewOneAnswersTheNextTap) {
    // The item is made without a callback so that the pointer already has its value when the
    // lambda below copies it.
    MenuItem* a = MenuItem::create();
    const std::string first = "the first callback, with a name too long for the small buffer";
    a->setCallback([this, a, first](Ref*) {
        // This replaces the function object being run. The next line still reads the captured
        // string, which works only if the item keeps the running callback alive until it returns.
        a->setCallback([this](Ref*) { _fired.push_back("second"); });
        _fired.push_back(first);
    });
    a->setContentSize(Size(60, 40));
    a->setPosition(inWindow(100, 100));
    menuOf({a});
    tap(100, 100);
    tap(100, 100);
    EXPECT_EQ(_fired, (std::vector<std::string>{first, "second"}));
}

// --- Menus changed while they are touched ---
// The game's lists and popups are menus whose rows are removed or rebuilt from a row's own callback or
// when a server reply lands while a finger is down. Here the scene is the only owner of the menu and the
// menu the only owner of its items, so an item removed is freed at once; touches come through the
// window and the event dispatcher, a frame at a time.

enum class ItemKind { PLAIN, LABEL };

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The change is a plain function pointer, so the lambdas in the table cannot capture
// and get all they need as arguments.
struct CallbackCase {
    const char* name;
    ItemKind kind;
    // What the pressed item's callback does to its menu.
    void (*change)(Menu* menu, MenuItem* pressed, MenuItem* replacement);
    // Whether a second tap at the same place reaches an item (the replacement).
    bool secondTapHits;
};

// The last flag is true exactly in the cases that add the replacement, since it stands where the
// pressed item stood.
const CallbackCase kCallbackCases[] = {
    {"PlainItemRemovesItself", ItemKind::PLAIN,
     [](Menu*, MenuItem* pressed, MenuItem*) { pressed->removeFromParent(); }, false},
    {"LabelItemRemovesItself", ItemKind::LABEL,
     [](Menu*, MenuItem* pressed, MenuItem*) { pressed->removeFromParent(); }, false},
    {"ItemIsRemovedByItsMenu", ItemKind::PLAIN,
     [](Menu* menu, MenuItem* pressed, MenuItem*) { menu->removeChild(pressed); }, false},
    {"MenuIsEmptied", ItemKind::PLAIN, [](Menu* menu, MenuItem*, MenuItem*) { menu->removeAllChildren(); },
     false},
    {"MenuIsEmptiedAndRebuilt", ItemKind::PLAIN,
     [](Menu* menu, MenuItem*, MenuItem* replacement) {
         menu->removeAllChildren();
         menu->addChild(replacement);
     },
     true},
    {"LabelMenuIsEmptiedAndRebuilt", ItemKind::LABEL,
     [](Menu* menu, MenuItem*, MenuItem* replacement) {
         menu->removeAllChildrenWithCleanup(true);
         menu->addChild(replacement);
     },
     true},
};

// MenuTest is already a test class, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class MenuChangedByItsCallbackTest : public MenuTest, public ::testing::WithParamInterface<CallbackCase> {
protected:
    // An item of the case's kind, 60 x 40 points or more, centred at (x, y) of the window.
    MenuItem* itemOfKind(ItemKind kind, const std::string& name, float x, float y,
                         const MenuItem::Callback& callback) {
        MenuItem* made = nullptr;
        if (kind == ItemKind::LABEL) {
            made = MenuItemLabel::create(Label::createWithSystemFont("Row " + name, "Marker Felt", 24),
                                         callback);
            // Makes the position mean the item's centre, as itemOfKind() promises for both kinds.
            made->setAnchorPoint(Vec2(0.5f, 0.5f));
        } else {
            made = MenuItem::create(callback);
        }
        // A label wider than 60 keeps its width and a narrower one, or a plain item, gets 60. The
        // height becomes 40 in either case, so the tap point is well inside.
        made->setContentSize(Size(std::max(60.0f, made->getContentSize().width), 40));
        made->setPosition(inWindow(x, y));
        return made;
    }

    // One frame delivers the tap and then drains the pool, so on return the callback has run and
    // items dropped by it are gone.
    void tapThroughTheWindow(float x, float y) {
        window().tap(x, y);
        stepFrame();
    }
};

TEST_P(MenuChangedByItsCallbackTest, TheTapRunsTheCallbackOnceAndTheMenuGoesOn) {
    const CallbackCase& change = GetParam();
    Menu* menu = menuOf({});
    MenuItem* replacement = itemOfKind(change.kind, "b", 100, 100, [this](Ref*) { _fired.push_back("b"); });
    replacement->retain();  // the replacement waits outside the menu until the callback adds it
    const std::string name = "a";
    // The name is copied into the closure while the rest is captured by reference. Reading that
    // copy after the change touches memory owned by the callback itself, which may belong to an
    // item already removed.
    MenuItem* pressed = itemOfKind(change.kind, name, 100, 100, [&, name](Ref* sender) {
        _fired.push_back(sender == pressed ? name : "?");
        change.change(menu, pressed, replacement);
        // The callback goes on after the change, reading what it holds.
        _fired.push_back(name + " done");
    });
    menu->addChild(pressed);
    stepFrame();  // drains the autorelease pool
    // One reference each means the scene alone holds the menu and the menu alone holds the item.
    // With a pool reference left over, the removal would free nothing and the test would prove
    // little.
    ASSERT_EQ(menu->getReferenceCount(), 1u);
    ASSERT_EQ(pressed->getReferenceCount(), 1u);

    tapThroughTheWindow(100, 100);
    EXPECT_EQ(_fired, (std::vector<std::string>{"a", "a done"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // Balances the retain above. If the callback added the replacement, the menu is now its only
    // owner; otherwise this frees it.
    replacement->release();

    tapThroughTheWindow(100, 100);
    if (change.secondTapHits) {
        EXPECT_EQ(_fired, (std::vector<std::string>{"a", "a done", "b"}));
        EXPECT_EQ(_unclaimed, 0);
    } else {
        EXPECT_EQ(_fired.size(), 2u);
        EXPECT_EQ(_unclaimed, 1);  // nothing is left there: the touch goes below the menu
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, MenuChangedByItsCallbackTest, ::testing::ValuesIn(kCallbackCases),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

enum class Ending { MOVED_THEN_LIFTED, LIFTED, CANCELLED };

// One way of removing the pressed item paired with one way for its touch to end.
struct MidPressCase {
    const char* name;
    // Takes the pressed item (tag 7, name "pressed") out of its menu, as a reply that rebuilds the rows does.
    void (*remove)(Menu* menu, MenuItem* pressed);
    Ending ending;
};

using Removal = void (*)(Menu*, MenuItem*);
// The removals are named so that the table below can pair one function with several endings.
const Removal kRemoveChild = [](Menu* menu, MenuItem* pressed) { menu->removeChild(pressed); };
// Works only because the test gives the pressed item this tag before the touch; the removal by
// name depends on its name in the same way.
const Removal kRemoveByTag = [](Menu* menu, MenuItem*) { menu->removeChildByTag(7); };
const Removal kRemoveByName = [](Menu* menu, MenuItem*) { menu->removeChildByName("pressed"); };
const Removal kRemoveFromParent = [](Menu*, MenuItem* pressed) { pressed->removeFromParent(); };
const Removal kRemoveAll = [](Menu* menu, MenuItem*) { menu->removeAllChildren(); };
// Skips stopping the children's actions and timers, but the menu still drops its references, so
// the item is freed here too.
const Removal kRemoveAllWithoutCleanup = [](Menu* menu, MenuItem*) {
    menu->removeAllChildrenWithCleanup(false);
};

const MidPressCase kMidPressCases[] = {
    {"RemoveChildThenMove", kRemoveChild, Ending::MOVED_THEN_LIFTED},
    {"RemoveChildThenLift", kRemoveChild, Ending::LIFTED},
    {"RemoveChildThenCancel", kRemoveChild, Ending::CANCELLED},
    {"RemoveByTagThenMove", kRemoveByTag, Ending::MOVED_THEN_LIFTED},
    {"RemoveByTagThenLift", kRemoveByTag, Ending::LIFTED},
    {"RemoveByNameThenCancel", kRemoveByName, Ending::CANCELLED},
    {"ItemRemovesItselfThenMove", kRemoveFromParent, Ending::MOVED_THEN_LIFTED},
    {"ItemRemovesItselfThenLift", kRemoveFromParent, Ending::LIFTED},
    {"ItemRemovesItselfThenCancel", kRemoveFromParent, Ending::CANCELLED},
    {"EmptyThenMove", kRemoveAll, Ending::MOVED_THEN_LIFTED},
    {"EmptyThenLift", kRemoveAll, Ending::LIFTED},
    {"EmptyThenCancel", kRemoveAll, Ending::CANCELLED},
    {"EmptyWithoutCleanupThenMove", kRemoveAllWithoutCleanup, Ending::MOVED_THEN_LIFTED},
    {"EmptyWithoutCleanupThenLift", kRemoveAllWithoutCleanup, Ending::LIFTED},
    {"EmptyWithoutCleanupThenCancel", kRemoveAllWithoutCleanup, Ending::CANCELLED},
};

// Adds nothing to its bases; TEST_P needs a fixture type that carries this parameter.
class MenuEmptiedMidPressTest : public MenuTest, public ::testing::WithParamInterface<MidPressCase> {};

TEST_P(MenuEmptiedMidPressTest, TheRestOfTheTouchReachesNoRemovedItemAndTheMenuWorksAgain) {
    const MidPressCase& change = GetParam();
    MenuItem* pressed = item("pressed", 100, 100);
    pressed->setTag(7);
    pressed->setName("pressed");
    MenuItem* other = item("other", 300, 100);
    Menu* menu = menuOf({pressed, other});
    stepFrame();  // drains the autorelease pool
    ASSERT_EQ(menu->getReferenceCount(), 1u);
    ASSERT_EQ(pressed->getReferenceCount(), 1u);

    window().touch(InputEvent::Type::TouchBegan, 100, 100);
    stepFrame();
    // An assertion and not an expectation: if the item were not selected, removing it would not
    // exercise the case.
    ASSERT_EQ(menu->getSelectedItem(), pressed);
    // The menu was the last owner, so the local pointer dangles from here on and must not be used
    // again.
    change.remove(menu, pressed);  // frees it
    EXPECT_EQ(menu->getSelectedItem(), nullptr);

    switch (change.ending) {
        case Ending::MOVED_THEN_LIFTED:
            // Both events arrive in the same frame. The point (110, 105) is inside the area the
            // removed item covered, so a menu that still remembered it would select and fire it.
            window().touch(InputEvent::Type::TouchMoved, 110, 105);
            window().touch(InputEvent::Type::TouchEnded, 110, 105);
            break;
        case Ending::LIFTED:
            window().touch(InputEvent::Type::TouchEnded, 100, 100);
            break;
        case Ending::CANCELLED:
            window().touch(InputEvent::Type::TouchCancelled, 100, 100);
            break;
    }
    stepFrame();
    EXPECT_TRUE(_fired.empty());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    // The menu takes the next touch: the item left, or one added after the change.
    if (menu->getChildrenCount() == 0) menu->addChild(item("other", 300, 100));
    window().tap(300, 100);
    stepFrame();
    EXPECT_EQ(_fired, (std::vector<std::string>{"other"}));
}

INSTANTIATE_TEST_SUITE_P(Removals, MenuEmptiedMidPressTest, ::testing::ValuesIn(kMidPressCases),
                         [](const ::testing::TestParamInfo<MidPressCase>& info) { return info.param.name; });

// --- Sprite items ---

Node* image(const Size& size) {
    // The sprite item needs only a node with a size, so no texture is loaded.
    Node* node = Node::create();
    node->setContentSize(size);
    return node;
}

TEST_F(MenuTest, SpriteItemShowsTheImageOfItsState) {
    Node* normal = image(Size(50, 30));
    Node* selected = image(Size(50, 30));
    Node* disabled = image(Size(50, 30));
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
    EXPECT_EQ(item->getContentSize(), Size(50, 30));
    EXPECT_EQ(item->getChildrenCount(), 3);
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    // Captures by reference and reads the flags at each call, so the same lambda serves after each
    // change of state.
    auto shown = [&] {
        return std::vector<bool>{normal->isVisible(), selected->isVisible(), disabled->isVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    item->unselected();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    item->setEnabled(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

    // Without a selected image the normal one has to stay visible, or the pressed item would
    // vanish.
    MenuItemSprite* plain = MenuItemSprite::create(image(Size(10, 10)), nullptr);
    plain->selected();
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
    plain->setEnabled(false);  // no disabled image: the normal one stays
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
}

TEST_F(MenuTest, SettingAnImageAgainReplacesItInsteadOfAddingItTwice) {
    Node* normal = image(Size(50, 30));
    Node* selected = image(Size(50, 30));
    Node* disabled = image(Size(50, 30));
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    EXPECT_EQ(item->getChildrenCount(), 3);
    EXPECT_EQ(selected->getParent(), item);
    EXPECT_EQ(disabled->getParent(), item);

    Node* other = image(Size(50, 30));
    item->setSelectedImage(other);
    EXPECT_EQ(item->getChildrenCount(), 3);
    // The replaced node can still be read because the autorelease pool holds it; no frame runs in
    // this test.
    EXPECT_EQ(selected->getParent(), nullptr);
    EXPECT_EQ(item->getSelectedImage(), other);
    // The normal image cannot take another role.
    item->setDisabledImage(normal);
    EXPECT_EQ(item->getDisabledImage(), disabled);
}

// One node can be one child only: an image the item already shows in one role is refused in another.
TEST_F(MenuTest, AnImageAlreadyInOneRoleIsRefusedInAnother) {
    Node* normal = image(Size(50, 30));
    Node* shared = image(Size(40, 20));
    // The selected role takes the shared node first, so the disabled role is refused and stays
    // null. That leaves two children: normal and shared.
    MenuItemSprite* item = MenuItemSprite::create(normal, shared, shared);
    EXPECT_EQ(item->getSelectedImage(), shared);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 2);

    // Refused because the node is already the selected image. The size shows it too: it stays 50 x
    // 30 and does not become 40 x 20.
    item->setNormalImage(shared);
    EXPECT_EQ(item->getNormalImage(), normal);
    EXPECT_EQ(item->getContentSize(), Size(50, 30));
    Node* disabled = image(Size(50, 30));
    item->setDisabledImage(disabled);
    // The same rule in the other direction: the disabled image cannot become the selected one, so
    // shared keeps that role and the children stay at three.
    item->setSelectedImage(disabled);
    EXPECT_EQ(item->getSelectedImage(), shared);
    EXPECT_EQ(item->getChildrenCount(), 3);
    item->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(MenuTest, ANullNormalImageIsRefusedAndANewOneGivesTheSize) {
    Node* normal = image(Size(50, 30));
    MenuItemSprite* item = MenuItemSprite::create(normal, nullptr);
    item->setNormalImage(nullptr);
    EXPECT_EQ(item->getNormalImage(), normal);
    EXPECT_EQ(item->getContentSize(), Size(50, 30));
    Node* bigger = image(Size(80, 60));
    // The item takes its size from the normal image, so replacing that image also changes the area
    // that can be hit.
    item->setNormalImage(bigger);
    EXPECT_EQ(item->getContentSize(), Size(80, 60));
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 1);

    // An item created without images is still valid: null images, zero size, and a null sprite
    // frame changes nothing.
    MenuItemImage* empty = MenuItemImage::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNormalImage(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    empty->setNormalSpriteFrame(nullptr);
    EXPECT_EQ(empty->getNormalImage(), nullptr);
}

TEST_F(MenuTest, ASpriteItemInAMenuIsHitOverItsNormalImage) {
    MenuItemSprite* sprite = MenuItemSprite::create(image(Size(40, 40)), image(Size(40, 40)), nullptr,
                                                    [this](Ref*) { _fired.push_back("sprite"); });
    sprite->setPosition(inWindow(240, 160));
    menuOf({sprite});
    // The 40 x 40 image centred at (240, 160) covers x 220 to 260 and y 140 to 180. This point is
    // near its corner; the later tap at x = 262 is just past the right edge and adds nothing to
    // the log.
    down(255, 175);
    EXPECT_TRUE(sprite->getSelectedImage()->isVisible());
    up(255, 175);
    tap(262, 160);
    EXPECT_EQ(_fired, (std::vector<std::string>{"sprite"}));
}

// --- Label items ---

TEST_F(MenuTest, ALabelItemZoomsWhilePressedAndSnapsBackWhenItFires) {
    Label* text = Label::createWithSystemFont("Play", "Marker Felt", 24);
    MenuItemLabel* play = MenuItemLabel::create(text, [this](Ref*) { _fired.push_back("play"); });
    play->setPosition(inWindow(240, 160));
    menuOf({play});
    EXPECT_EQ(play->getContentSize(), text->getContentSize());
    EXPECT_EQ(text->getAnchorPoint(), Vec2(0, 0));
    const Size size = play->getContentSize();
    // A label that measured zero could not be touched, and the checks on the zoom would fail for
    // the wrong reason.
    ASSERT_GT(size.width, 0);

    down(240, 160);
    stepFrame();  // the zoom's first step
    // An action's first step counts no time, which is why a frame went before this one. The zoom
    // from 1.0 to 1.2 takes 0.1 s, so 0.05 s gives 1.1 and the next 0.05 s reaches 1.2.
    stepFrame(0.05f);
    EXPECT_NEAR(play->getScale(), 1.1f, 1e-4);
    stepFrame(0.05f);
    EXPECT_FLOAT_EQ(play->getScale(), 1.2f);
    up(240, 160);
    EXPECT_FLOAT_EQ(play->getScale(), 1.0f);
    EXPECT_EQ(_fired, (std::vector<std::string>{"play"}));
    // Longer than the whole zoom: a zoom action left running after the release would show up as a
    // changed scale.
    stepFrame(0.2f);
    EXPECT_FLOAT_EQ(play->getScale(), 1.0f);
}

TEST_F(MenuTest, ADisabledLabelItemIsGreyAndGetsItsColourBack) {
    MenuItemLabel* item = MenuItemLabel::create(Label::createWithSystemFont("Quit", "Marker Felt", 24));
    item->setColor(Color3B(10, 20, 30));
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    // Selecting a disabled item must have no effect, so no zoom action may be started; looking it
    // up by its tag shows that.
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(10, 20, 30));
}

TEST_F(MenuTest, ALabelGivenAgainStaysOneChildAndNewTextResizesTheItem) {
    Label* text = Label::createWithSystemFont("A", "Marker Felt", 24);
    MenuItemLabel* item = MenuItemLabel::create(text);
    item->setLabel(text);
    EXPECT_EQ(item->getChildrenCount(), 1);
    const float narrow = item->getContentSize().width;
    // The text is changed through the item, which must measure its label again; otherwise the
    // touch area would keep the width of the old text.
    item->setString("A much longer text");
    EXPECT_GT(item->getContentSize().width, narrow);
    EXPECT_EQ(item->getContentSize(), text->getContentSize());

    Label* other = Label::createWithSystemFont("B", "Marker Felt", 24);
    item->setLabel(other);
    EXPECT_EQ(item->getChildrenCount(), 1);
    EXPECT_EQ(text->getParent(), nullptr);
}

TEST_F(MenuTest, FontItemsUseTheClassWideFontUntilTheyAreToldOtherwise) {
    MenuItemFont* first = MenuItemFont::create("Play");
    EXPECT_EQ(first->getFontNameObj(), "Marker Felt");
    EXPECT_EQ(first->getFontSizeObj(), 32);
    // getLabel() returns a more general node type, so the cast is needed to read the font, and the
    // assertion guards the reads that follow.
    auto* label = dynamic_cast<Label*>(first->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getSystemFontName(), "Marker Felt");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 32);

    // The class-wide name is read when an item is created. The second item therefore keeps this
    // font even though the setting is put back before it is checked.
    MenuItemFont::setFontName("DejaVu Sans");
    MenuItemFont* second = MenuItemFont::create("Play");
    MenuItemFont::setFontName("Marker Felt");  // class-wide: put back for the tests after this one
    EXPECT_EQ(second->getFontNameObj(), "DejaVu Sans");

    const float before = second->getContentSize().height;
    // Changes this item only and must rebuild its label at the new size, which the greater height
    // shows.
    second->setFontSizeObj(64);
    EXPECT_EQ(second->getFontSizeObj(), 64);
    EXPECT_GT(second->getContentSize().height, before);
    second->setFontNameObj("Marker Felt");
    EXPECT_EQ(dynamic_cast<Label*>(second->getLabel())->getSystemFontName(), "Marker Felt");
}

}  // namespace
