/*
 * Sends touches through the GL view and checks which listeners hear them and in what order. A
 * report goes from the view to the dispatcher, which ranks listeners by fixed priority and by the
 * paint order of their nodes, and the callbacks write what they hear into a list. The tests then
 * change the scene or the listeners between touches or inside a callback and compare the list
 * again. Recorded numbers are the slots the view gives to fingers, not the ids passed in, and a
 * finger that is not lifted keeps its slot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

using Strings = std::vector<std::string>;

// A running scene over the headless GL view; touches enter through the GL view as the window reports
// them (frame pixels = design units here, origin top left).
class SceneTouchTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        _scene = Scene::create();
        director()->runWithScene(_scene);
        // The scene is put on stage by this frame; until then its nodes are not running and their
        // listeners would not be heard.
        stepFrame();
    }

    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    Node* addNode(const std::string& name, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setName(name);
        (parent ? parent : _scene)->addChild(node);
        return node;
    }

    // Claims every touch; records each phase with the finger's slot.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& tag, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, tag](Touch* t, Event*) {
            record(tag + " began " + std::to_string(t->getID()));
            return true;
        };
        listener->onTouchMoved = [this, tag](Touch* t, Event*) {
            record(tag + " moved " + std::to_string(t->getID()));
        };
        listener->onTouchEnded = [this, tag](Touch* t, Event*) {
            record(tag + " ended " + std::to_string(t->getID()));
        };
        // Without a node the listener comes back unregistered, so that the caller can add it with
        // a fixed priority.
        if (node) {
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        }
        return listener;
    }

    void record(const std::string& line) { _heard.push_back(line); }

    // The ids stand for what the window reports and can be any number. The default position
    // differs from the one used by moved and ended, so a default move is a real change of place.
    void began(intptr_t id, float x = 10, float y = 10) {
        float xs[] = {x}, ys[] = {y};
        glView()->handleTouchesBegin(1, &id, xs, ys);
    }
    void moved(intptr_t id, float x = 12, float y = 12) {
        float xs[] = {x}, ys[] = {y};
        glView()->handleTouchesMove(1, &id, xs, ys);
    }
    void ended(intptr_t id, float x = 12, float y = 12) {
        float xs[] = {x}, ys[] = {y};
        glView()->handleTouchesEnd(1, &id, xs, ys);
    }
    void tap(intptr_t id) {
        began(id);
        moved(id);
        ended(id);
    }

    Scene* _scene = nullptr;
    Strings _heard;
};

TEST_F(SceneTouchTest, TopNodeSwallowsAndFollowsItsTouchThroughMovedAndEnded) {
    Node* bottom = addNode("bottom");
    Node* top = addNode("top");
    listen(bottom, "bottom", true);
    listen(top, "top", true);
    // Finger 7 is the only one down, so it is recorded as slot 0. The top node claims and swallows
    // it, and the later phases go to that node alone.
    tap(7);
    EXPECT_EQ(_heard, (Strings{"top began 0", "top moved 0", "top ended 0"}));
}

TEST_F(SceneTouchTest, WithoutSwallowingEveryClaimerHearsTopFirst) {
    Node* bottom = addNode("bottom");
    Node* top = addNode("top");
    Node* child = addNode("child of bottom", bottom);
    listen(bottom, "bottom", false);
    listen(top, "top", false);
    listen(child, "child", false);
    began(1);
    // The child of the bottom node is drawn after it, but before the top node.
    EXPECT_EQ(_heard, (Strings{"top began 0", "child began 0", "bottom began 0"}));
}

TEST_F(SceneTouchTest, FixedPrioritiesBelowAndAboveZeroSurroundTheSceneGraph) {
    Node* node = addNode("node");
    auto* node1 = listen(node, "node", false);
    dispatcher()->addEventListenerWithFixedPriority(listen(nullptr, "+1", false), 1);
    dispatcher()->addEventListenerWithFixedPriority(listen(nullptr, "-1", false), -1);
    began(1);
    EXPECT_EQ(_heard, (Strings{"-1 began 0", "node began 0", "+1 began 0"}));

    // A swallowing scene-graph listener keeps the touch from the one at +1.
    _heard.clear();
    node1->setSwallowTouches(true);
    // Finger 1 is still down, so this one gets slot 1. The listener at -1 is asked before the
    // scene graph and therefore still hears a touch that the node swallows.
    began(2);
    EXPECT_EQ(_heard, (Strings{"-1 began 1", "node began 1"}));
}

TEST_F(SceneTouchTest, OrderFollowsGlobalAndLocalZChanges) {
    Node* a = addNode("a");
    Node* b = addNode("b");
    listen(a, "a", false);
    listen(b, "b", false);
    // Three fingers go down and none is lifted, so the slots 0, 1 and 2 tell the rounds apart. At
    // equal order b is on top because it was added later. A global order of 1 then lifts a above
    // it, and once that is reset, a local order of -1 puts b below a.
    began(1);
    a->setGlobalZOrder(1);
    began(2);
    a->setGlobalZOrder(0);
    b->setLocalZOrder(-1);
    began(3);
    EXPECT_EQ(_heard,
              (Strings{"b began 0", "a began 0", "a began 1", "b began 1", "a began 2", "b began 2"}));
}

TEST_F(SceneTouchTest, NodeRemovedDuringDispatchIsSilentAndItsListenerReleased) {
    Node* bottom = addNode("bottom");
    Node* top = addNode("top");
    auto* victim = listen(bottom, "bottom", false);
    // Keeps the listener alive for inspection once its node is gone. A count of 1 at the end means
    // that this is the last reference and the dispatcher has given up its own.
    victim->retain();
    auto* remover = listen(top, "top", false);
    remover->onTouchBegan = [&](Touch*, Event*) {
        record("top removes bottom");
        bottom->removeFromParent();
        return true;
    };
    // Only the scene holds the nodes now, so removing one destroys it inside the callback.
    stepFrame();
    began(1);
    EXPECT_EQ(_heard, Strings{"top removes bottom"});
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    victim->release();
}

TEST_F(SceneTouchTest, ListenerAddedOrRemovedInsideACallbackChangesOnlyLaterReports) {
    Node* a = addNode("a");
    Node* b = addNode("b");
    EventListenerTouchOneByOne* late = nullptr;
    auto* adder = listen(b, "b", false);
    adder->onTouchBegan = [&](Touch* t, Event*) {
        record("b began " + std::to_string(t->getID()));
        // The new listener sits on a, which is below b and would come next in this same touch. It
        // must not hear it, so the first round records b alone. The check on the pointer keeps the
        // second touch from adding another one.
        if (!late) late = listen(a, "a", false);
        return true;
    };
    began(1);
    began(2);
    EXPECT_EQ(_heard, (Strings{"b began 0", "b began 1", "a began 1"}));

    _heard.clear();
    adder->onTouchBegan = [&](Touch*, Event*) {
        record("b removes a");
        // The node a has not been reached yet in this touch, so a removal counts at once: a stays
        // silent for finger 3 and not just for later ones. An addition, by contrast, waits for the
        // next report.
        dispatcher()->removeEventListener(late);
        return true;
    };
    began(3);
    EXPECT_EQ(_heard, Strings{"b removes a"});
}

TEST_F(SceneTouchTest, SixteenthFingerIsIgnored) {
    Node* node = addNode("node");
    auto* single = listen(node, "one", false);
    single->onTouchBegan = [this](Touch*, Event*) {
        record("one");
        return true;
    };
    std::vector<size_t> reportSizes;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        reportSizes.push_back(touches.size());
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, node);

    // The surface hands at most ten fingers per report; the GL view tracks at most fifteen.
    intptr_t ids[16];
    float xs[16], ys[16];
    for (int i = 0; i < 16; ++i) {
        ids[i] = 100 + i;
        xs[i] = 5.0f * i;
        ys[i] = 5;
    }
    glView()->handleTouchesBegin(10, ids, xs, ys);
    // Ten slots are taken, so five of these six fingers still fit. The last is dropped from the
    // report while the others go through, which makes the second report 5 long and the number of
    // single touches 15.
    glView()->handleTouchesBegin(6, ids + 10, xs + 10, ys + 10);
    EXPECT_EQ(_heard.size(), 15u);
    EXPECT_EQ(reportSizes, (std::vector<size_t>{10, 5}));
}

TEST_F(SceneTouchTest, LocationsAreInGLCoordinates) {
    Node* node = addNode("node");
    auto* listener = listen(node, "n", false);
    Vec2 location, previous, inView;
    listener->onTouchMoved = [&](Touch* t, Event*) {
        location = t->getLocation();
        previous = t->getPreviousLocation();
        inView = t->getLocationInView();
    };
    // The default began callback of the listener claims the finger; without that claim the
    // replaced moved callback would not run.
    began(1, 10, 20);
    moved(1, 30, 40);
    EXPECT_EQ(inView, Vec2(30, 40));
    // Converted back through the perspective projection, which costs some float precision.
    EXPECT_NEAR(location.x, 30, 0.5f);
    // The y axis is flipped against a height of 320: the view's 40 becomes 280, and the earlier 20
    // becomes 300.
    EXPECT_NEAR(location.y, 280, 0.5f);
    EXPECT_NEAR(previous.x, 10, 0.5f);
    EXPECT_NEAR(previous.y, 300, 0.5f);
}

TEST_F(SceneTouchTest, ListenersOfNodesOutsideTheRunningTreeOrCameraHearNothing) {
    // Never added to a parent, so it has to be retained by hand to outlast its autorelease
    // reference.
    Node* offstage = Node::create();
    offstage->retain();
    listen(offstage, "offstage", false);
    Node* masked = addNode("masked");
    // The scene's default camera does not draw this mask, and a node that no camera shows gets no
    // place in the touch order.
    masked->setCameraMask(2);
    listen(masked, "masked", false);
    Node* visible = addNode("visible");
    listen(visible, "visible", false);
    began(1);
    EXPECT_EQ(_heard, Strings{"visible began 0"});
    // The visiting camera is global state that may be set while listeners are ranked, so it must
    // be cleared again after the touch.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    offstage->release();
}

// A long list of rows, each a node with its listener, as the game's lists have. Rows go in every order,
// idle or from inside a touch, and others are added meanwhile: the rest hear in paint order (the row
// added last first), and the listener of every destroyed row is given back.
TEST_F(SceneTouchTest, RowsDestroyedInAnyOrderLeaveTheRestHearingInPaintOrder) {
    struct Row {
        Node* node;
        EventListenerTouchOneByOne* listener;
        bool alive;
    };
    std::vector<Row> rows;
    auto addRow = [&] {
        const std::string tag = std::to_string(rows.size());
        Node* node = addNode(tag);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, tag](Touch*, Event*) {
            record(tag);
            // Refusing the touch lets it travel on to the next row, so one touch makes each live
            // listener record its tag.
            return false;
        };
        // Keeps the listener readable after its row is destroyed, and makes 1 the expected count
        // from then on.
        listener->retain();
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        rows.push_back({node, listener, true});
    };
    // The scene is the only owner of a row's node once a frame has drained the autorelease pool.
    auto destroy = [&](size_t row) {
        rows[row].node->removeFromParent();
        rows[row].alive = false;
    };
    auto alive = [&] {
        std::vector<size_t> indexes;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].alive) indexes.push_back(i);
        }
        return indexes;
    };
    auto paintOrderTopFirst = [&] {
        Strings order;
        // The index is unsigned, so it is compared before it is lowered; a plain countdown to zero
        // would wrap around and never end. Later rows are painted over earlier ones and come
        // first.
        for (size_t i = rows.size(); i-- > 0;) {
            if (rows[i].alive) order.push_back(std::to_string(i));
        }
        return order;
    };
    std::function<void()> insideTouch;
    auto* hook = EventListenerTouchOneByOne::create();
    hook->onTouchBegan = [&](Touch*, Event*) {
        std::function<void()> step;
        // The step is taken out before it runs, so it happens once and later touches find the hook
        // empty.
        step.swap(insideTouch);
        if (step) step();
        return false;
    };
    // At -1 the hook runs ahead of the scene-graph listeners, so the rows it destroys have not
    // heard the current touch yet.
    dispatcher()->addEventListenerWithFixedPriority(hook, -1);
    auto touch = [&] {
        _heard.clear();
        began(1);
        // Lifting the finger frees its slot, so the next touch counts as a new one and the fifteen
        // slots do not run out.
        ended(1);
    };

    for (int i = 0; i < 200; ++i) addRow();
    stepFrame();
    // The fixed seed gives the same sequence in each run, so a failing step can be repeated.
    std::minstd_rand random(7);
    for (int step = 0; step < 60 && !alive().empty(); ++step) {
        // Indexes of the rows alive before this step. Rows are marked dead but never erased from
        // the vector, so an index stays valid and still matches its tag after others are added.
        std::vector<size_t> live = alive();
        switch (random() % 4) {
            case 0:
                for (int i = 0; i < 5 && !live.empty(); ++i) {
                    const size_t pick = random() % live.size();
                    destroy(live[pick]);
                    // Taken off the list as well, so that the same row cannot be picked and
                    // destroyed twice.
                    live.erase(live.begin() + static_cast<ptrdiff_t>(pick));
                }
                break;
            case 1:
                for (size_t i = 0; i < live.size(); i += 2) destroy(live[i]);
                break;
            case 2:
                for (int i = 0; i < 20; ++i) addRow();
                break;
            case 3: {
                // Taken before the touch, because rows added during it must not be expected to
                // hear it. Rows destroyed during it are filtered out afterwards.
                const Strings before = paintOrderTopFirst();
                insideTouch = [&] {
                    // Starts at one of the first three rows and destroys every third from there,
                    // while the dispatcher is in the middle of the touch. With a start of 1 that
                    // is live rows 1, 4, 7 and so on.
                    for (size_t i = random() % 3; i < live.size(); i += 3) destroy(live[i]);
                    for (int i = 0; i < 10; ++i) addRow();
                };
                touch();
                // The rows destroyed are silent at once; the rows added hear from the next touch on.
                Strings expected;
                for (const std::string& tag : before) {
                    if (rows[std::stoul(tag)].alive) expected.push_back(tag);
                }
                EXPECT_EQ(_heard, expected) << "step " << step;
                break;
            }
        }
        // Drains the autorelease pool, so that rows added in this step are held by the scene alone
        // and can really be destroyed in the next one.
        stepFrame();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].alive) {
                // Checks the rows lost in earlier steps too. A higher count would mean that the
                // dispatcher still holds a listener whose node is gone.
                ASSERT_EQ(rows[i].listener->getReferenceCount(), 1u) << "row " << i;
            }
        }
        // About half of the steps send no touch here, so that several changes can pile up before
        // the order is needed again.
        if (random() % 2 == 0) continue;
        touch();
        ASSERT_EQ(_heard, paintOrderTopFirst()) << "step " << step;
    }
    for (Row& row : rows) row.listener->release();
}

class NoSceneTouchTest : public cctest::EngineGLTest {};

TEST_F(NoSceneTouchTest, SceneGraphListenersWaitForARunningScene) {
    Strings heard;
    auto listenerFor = [&](const std::string& tag) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&heard, tag](Touch*, Event*) {
            heard.push_back(tag);
            return false;
        };
        return listener;
    };
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listenerFor("fixed"), 1);

    // Running, but no scene runs: it is not ranked and hears nothing.
    Node* loose = Node::create();
    loose->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listenerFor("loose"), loose);
    // Entering by hand marks the node as running although it belongs to no scene, which sets it
    // apart from a node that is merely offstage.
    loose->onEnter();
    intptr_t id = 1;
    float x = 1, y = 1;
    glView()->handleTouchesBegin(1, &id, &x, &y);
    glView()->handleTouchesEnd(1, &id, &x, &y);
    loose->onExit();

    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    dispatcher->addEventListenerWithSceneGraphPriority(listenerFor("in scene"), node);
    director()->runWithScene(scene);
    stepFrame();
    glView()->handleTouchesBegin(1, &id, &x, &y);
    // The first touch reaches the fixed listener alone. The second comes after the scene has
    // entered, so the node in the scene hears it first and the one at priority 1 follows, while
    // the loose node has left and stays silent.
    EXPECT_EQ(heard, (Strings{"fixed", "in scene", "fixed"}));
    loose->release();
}

}  // namespace
