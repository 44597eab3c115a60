/*
 * Builds small node trees by hand, drives them through visits, enter and exit calls and scripted
 * frames, and checks the resulting order, geometry, colours and timer calls. Trace nodes append
 * what happens to them to one list owned by the fixture, so the order across several nodes can be
 * compared as a whole; that list has to be cleared before the step under test. Nodes come from
 * autoreleasing factories and stay usable after removal from a parent while the pool holds them. A
 * test that calls onEnter on a root also calls onExit on it, so that no node is still running when
 * it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Component.h"
#include "2d/ProtectedNode.h"
#include "EngineFixture.h"
#include "base/Touch.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;
using cocos2d_test::EngineFixture;
using cocos2d_test::TraceNode;

namespace {

// Each node made here carries a pointer to the fixture's trace, so no such node may log once the
// fixture is gone.
class NodeTest : public EngineFixture {
protected:
    // Passing the same list to each node is what makes parents and children comparable by order.
    TraceNode* make(const std::string& name) { return TraceNode::create(name, &trace); }
    // Clears first, so an expectation sees the draws of one visit and not those of an earlier
    // paint. The null renderer is enough because a trace node's draw is checked through its log.
    void paint(Node* root) {
        trace.clear();
        root->visit(nullptr, Mat4::IDENTITY, 0);
    }

    std::vector<std::string> trace;
};

// --- Paint order ---

TEST_F(NodeTest, PaintOrderFollowsLocalZThenArrival) {
    // Z values arrive as 1, 0, -1, 0, -2. Sorted they are -2, -1, 0, 0, 1, the two zeros keeping
    // their arrival order, and the root draws itself between the negative children and the rest.
    TraceNode* root = make("root");
    root->addChild(make("z1"), 1);
    root->addChild(make("a0"), 0);
    root->addChild(make("m1"), -1);
    root->addChild(make("b0"), 0);
    root->addChild(make("m2"), -2);
    // Until the next visit the list keeps the order of insertion.
    EXPECT_EQ(root->getChildren().at(0)->getName(), "z1");
    paint(root);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"draw m2", "draw m1", "draw root", "draw a0", "draw b0", "draw z1"}));

    // Reordering to the same Z moves a child to the top of its equals.
    root->reorderChild(root->getChildByName("a0"), 0);
    paint(root);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"draw m2", "draw m1", "draw root", "draw b0", "draw a0", "draw z1"}));

    // The child's own setter must make the parent sort again, just as reorderChild does. With -5
    // below m2's -2, z1 comes first, even before the root.
    root->getChildByName("z1")->setLocalZOrder(-5);
    paint(root);
    EXPECT_EQ(trace.front(), "draw z1");
}

TEST_F(NodeTest, InvisibleNodeHidesItsSubtree) {
    TraceNode* root = make("root");
    TraceNode* hidden = make("hidden");
    hidden->addChild(make("inner"));
    root->addChild(hidden);
    // The visit stops at the hidden node, so inner is skipped although its own flag is still
    // visible. That is why turning hidden back on brings both back without touching inner.
    hidden->setVisible(false);
    paint(root);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw root"}));
    hidden->setVisible(true);
    paint(root);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw root", "draw hidden", "draw inner"}));
}

TEST_F(NodeTest, ProtectedChildrenInterleaveWithOrdinaryOnes) {
    // A plain ProtectedNode leaves no line in the trace, so the expected list shows the root and
    // the four children. Protected children nest inside the ordinary ones on both sides: ordinary
    // then protected for Z -1, protected then ordinary for Z 1.
    auto* control = ProtectedNode::create();
    auto* root = make("root");
    root->addChild(control);
    control->addChild(make("ordinary+1"), 1);
    control->addChild(make("ordinary-1"), -1);
    control->addProtectedChild(make("protected+1"), 1);
    control->addProtectedChild(make("protected-1"), -1);
    paint(root);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw root", "draw ordinary-1", "draw protected-1",
                                               "draw protected+1", "draw ordinary+1"}));
}

// --- Tree and lookup ---

TEST_F(NodeTest, LookupAndRemoval) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    // The integer form sets the tag, the string form on the next line sets the name. Both use Z 0,
    // so lookups can't depend on sorting.
    root->addChild(a, 0, 7);
    root->addChild(b, 0, "bee");
    EXPECT_EQ(root->getChildByTag(7), a);
    // The name form leaves the tag at its default.
    EXPECT_EQ(root->getChildByTag(-1), b);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(root->getChildByName("missing"), nullptr);

    // Removing a node that is not a child leaves the list as it was.
    Node* stranger = Node::create();
    root->removeChild(stranger);
    EXPECT_EQ(root->getChildrenCount(), 2);
    root->removeChildByName("bee");
    // b can still be read here because the autorelease pool holds a reference after the parent has
    // dropped its own.
    EXPECT_EQ(b->getParent(), nullptr);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildrenCount(), 0);
}

TEST_F(NodeTest, ChildrenOutlivingTheirParentLoseTheLink) {
    Node* root = Node::create();
    // The references decide who dies. The root goes from 2 to 1 at release and to 0 when the pool
    // drains; the child has its own retain besides the pool's and the parent's, so it is the one
    // that survives.
    root->retain();
    Node* child = Node::create();
    child->retain();
    root->addChild(child);
    root->release();
    drainPool();
    // The dying parent has to clear this pointer itself, or the child would be left pointing at
    // freed memory.
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST_F(NodeTest, EnumerateChildrenByPattern) {
    // The finished tree is root with two children named a. The first holds b and leaf, the second
    // holds b and c, and c holds another leaf, so the leaves sit at depths two and three.
    Node* root = Node::create();
    auto named = [](const std::string& name) {
        Node* node = Node::create();
        node->setName(name);
        return node;
    };
    Node* a1 = named("a");
    Node* a2 = named("a");
    root->addChild(a1);
    root->addChild(a2);
    a1->addChild(named("b"));
    a1->addChild(named("leaf"));
    a2->addChild(named("b"));
    a2->addChild(named("c"));
    a2->getChildByName("c")->addChild(named("leaf"));

    // Runs one pattern and returns the matches in the order found. A callback that returns true
    // ends the search.
    auto collect = [&](const std::string& pattern, int stopAfter = -1) {
        std::vector<Node*> seen;
        root->enumerateChildren(pattern, [&](Node* node) {
            seen.push_back(node);
            // The node is stored before the comparison, so the one that stops the search is part
            // of the result. The size is at least 1 here, so the default of -1 never matches and
            // the search runs to its end.
            return static_cast<int>(seen.size()) == stopAfter;
        });
        return seen;
    };

    // A bare name is matched against direct children, and each slash goes one level deeper. A
    // leading double slash searches at any depth, which is how the leaf below c is found.
    EXPECT_EQ(collect("a"), (std::vector<Node*>{a1, a2}));
    EXPECT_EQ(collect("a/b"), (std::vector<Node*>{a1->getChildByName("b"), a2->getChildByName("b")}));
    EXPECT_EQ(collect("//leaf"), (std::vector<Node*>{a1->getChildByName("leaf"),
                                                     a2->getChildByName("c")->getChildByName("leaf")}));
    EXPECT_EQ(collect("//leaf", 1).size(), 1u);
    // Each name is a regular expression. The root's children are both named a, so this finds
    // nothing, while below them it matches b in the first and b and c in the second, three in all.
    EXPECT_EQ(collect("[bc]").size(), 0u);
    EXPECT_EQ(collect("a/[bc]").size(), 3u);
    // "/.." at the end puts one level of any name in front of the rest of the pattern.
    EXPECT_EQ(collect("c/.."), (std::vector<Node*>{a2->getChildByName("c")}));
    // With the extra level in front this asks for a node named c under an a that is itself a
    // grandchild of the root. There is none.
    EXPECT_EQ(collect("a/c/..").size(), 0u);
    // Nothing is left to match once the search prefix is taken off, and that gives no result
    // rather than the whole tree.
    EXPECT_EQ(collect("//").size(), 0u);
}

// --- Lifecycle ---

TEST_F(NodeTest, EnterAndExitWalkNestedChildrenInOrder) {
    TraceNode* scene = make("scene");
    scene->retain();
    // The scene has to be running, with its transition finished, before the subtree is added;
    // otherwise addChild would set off neither the enter walk nor the entered walk. The scene's
    // own entries are then cleared away.
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    trace.clear();

    TraceNode* parent = make("parent");
    TraceNode* child = make("child");
    parent->addChild(child);
    child->addChild(make("grandchild"));
    // One call enters the whole subtree that was attached beforehand. The enter walk reaches the
    // grandchild before the first entered notice is sent, so these are two passes and not one
    // combined pass.
    scene->addChild(parent);
    EXPECT_EQ(trace, (std::vector<std::string>{"enter parent", "enter child", "enter grandchild",
                                               "entered parent", "entered child", "entered grandchild"}));
    EXPECT_TRUE(child->isRunning());

    trace.clear();
    // Removal makes three full passes: exiting, exit and cleanup. The note about a running parent
    // appears for the top node alone, since its parent is the scene, which goes on running,
    // whereas child and grandchild have parents that have already stopped.
    parent->removeFromParent();
    // Each node has stopped running before its children exit.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"exiting parent", "exiting child", "exiting grandchild",
                                        "exit parent (parent running)", "exit child", "exit grandchild",
                                        "cleanup parent", "cleanup child", "cleanup grandchild"}));
    // The scene must leave the running state before its last references go.
    scene->onExit();
    scene->release();
}

TEST_F(NodeTest, ChildrenEnterBeforeTheirParentIsMarkedRunning) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // Starts as true so that the test fails if the callback is never called.
    bool parentRunningSeenByChild = true;
    // The callback runs inside parent's onEnter, the one moment at which the half-entered state
    // can be seen from outside.
    child->setOnEnterCallback([&] { parentRunningSeenByChild = parent->isRunning(); });
    parent->onEnter();
    EXPECT_FALSE(parentRunningSeenByChild);
    EXPECT_TRUE(parent->isRunning());
    parent->onExit();
}

TEST_F(NodeTest, TimersAndActionsOfANodeStartPausedAndResumeOnEnter) {
    TraceNode* node = make("node");
    node->scheduleUpdate();
    node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    // The nonzero frame is as long as the whole move, so an action that was not paused would show
    // clearly in the position.
    frames({0.0f, 1.0f});
    EXPECT_TRUE(node->updates.empty());
    EXPECT_EQ(node->getPositionX(), 0.0f);

    node->onEnter();
    // An interval action uses its first step as its starting point, hence the frame of zero
    // length. The half second after it covers half of the 10 points.
    frames({0.0f, 0.5f});
    EXPECT_EQ(node->updates, (std::vector<float>{0.0f, 0.5f}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);

    // Leaving without cleanup keeps them, paused; entering again resumes where they stopped.
    node->onExit();
    // Five seconds pass while the node is out, and none of them may count. The next 0.5 s
    // completes the one-second move: 0.5 + 0.5 = 1, so x reaches 10.
    frame(5.0f);
    node->onEnter();
    frame(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);

    node->onExit();
    node->cleanup();
    frame(1.0f);
    // Three updates came from frames spent running: 0 and 0.5 in the first stay, 0.5 in the
    // second. The 5 s frame and the 1 s frame after cleanup add none.
    EXPECT_EQ(node->updates.size(), 3u);
}

// Scheduling by selector needs a member function that takes a float, so this node supplies one and
// keeps the time passed to each call.
class Ticker : public Node {
public:
    static Ticker* create() {
        auto* node = new Ticker();
        node->init();
        node->autorelease();
        return node;
    }
    void tick(float dt) { ticks.push_back(dt); }
    std::vector<float> ticks;
};

TEST_F(NodeTest, ScheduleOnceFiresAfterTheDelayAndCleanupStopsTimers) {
    Ticker* node = Ticker::create();
    node->onEnter();
    node->scheduleOnce(CC_SCHEDULE_SELECTOR(Ticker::tick), 1.0f);
    // The zero frame starts the timer's clock, and 0.5 + 0.5 then reaches the delay. The tick
    // receives the full 1.0 rather than the last frame's 0.5, and the final second shows that it
    // does not fire again.
    frames({0.0f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(node->ticks, (std::vector<float>{1.0f}));

    node->schedule(CC_SCHEDULE_SELECTOR(Ticker::tick), 0.5f);
    frames({0.0f, 0.5f});
    // The node is still running here, so the silence afterwards is due to cleanup and not to a
    // pause. The repeating timer fired once before it, which with the earlier single shot makes
    // two; the two later half seconds would have added more.
    node->cleanup();
    frames({0.5f, 0.5f});
    EXPECT_EQ(node->ticks.size(), 2u);
    node->onExit();
}

// --- Colour and opacity ---

TEST_F(NodeTest, OpacityCascadesMultiplyAndTruncate) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    grandchild->setOpacity(128);
    // Setting the top value last makes it travel down through both levels. The child shows 128 x
    // 128 / 255 = 64.25, cut to 64, and the grandchild 64 x 128 / 255 = 32.1, cut to 32. The
    // child's own setting stays 128.
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 32);
    EXPECT_EQ(child->getOpacity(), 128);

    // Turning the flag off on the middle node cuts both links: the child stops showing its
    // parent's share and the grandchild stops receiving the child's. Each falls back to its own
    // 128, though the parent's flag is still on.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, ColourCascadeAndItsRemoval) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setColor(Color3B(200, 100, 50));
    parent->setColor(Color3B(128, 255, 0));
    // Colours don't cascade unless asked to, so the parent's tint has no effect yet.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 50));

    // Enabling the flag applies the tint at once, without another setColor. Channel by channel:
    // 200 x 128 / 255 = 100.4, cut to 100; 100 x 255 / 255 = 100; 50 x 0 = 0.
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 100, 0));

    // A child added later picks up the cascade at once.
    Node* late = Node::create();
    late->setColor(Color3B(255, 255, 255));
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 255, 0));

    // Removal gives the child back its own colour, which the cascade never overwrote. The parent's
    // tint belongs to the parent and stays.
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 50));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 255, 0));
}

TEST_F(NodeTest, ProtectedChildrenFollowColourWithoutCascading) {
    auto* control = ProtectedNode::create();
    Node* part = Node::create();
    Node* content = Node::create();
    control->addProtectedChild(part);
    control->addChild(content);
    // Neither cascade flag is set on the control. Its protected part takes the tint and opacity
    // all the same, 255 x 51 / 255 = 51, while the ordinary child keeps full white.
    control->setColor(Color3B(100, 100, 100));
    control->setOpacity(51);
    EXPECT_EQ(part->getDisplayedColor(), Color3B(100, 100, 100));
    EXPECT_EQ(part->getDisplayedOpacity(), 51);
    EXPECT_EQ(content->getDisplayedColor(), Color3B(255, 255, 255));
    EXPECT_EQ(content->getDisplayedOpacity(), 255);
}

// A node taken out of a tinted, fading parent still shows that parent's tint until something refreshes
// it; giving it a child is such a refresh, for the node and for every child it has, the new one too.
struct NewChildCase {
    // Becomes the suffix of the test's name, so it must be unique and made of characters the test
    // framework accepts.
    const char* label;
    // Chooses between the two add methods, which must both refresh the node.
    bool protectedChild;
};

class NodeNewChildTest : public NodeTest, public ::testing::WithParamInterface<NewChildCase> {};

TEST_P(NodeNewChildTest, AChildAddedAfterLeavingATintedParentShowsNoStaleTint) {
    Node* parent = Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setColor(Color3B(128, 0, 255));
    parent->setOpacity(128);
    auto* node = ProtectedNode::create();
    node->retain();
    // With its own flags on, the node hands the tint it receives down to earlier, which gives the
    // test a second place where a stale tint could stay.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    Node* earlier = Node::create();
    node->addChild(earlier);
    parent->addChild(node);
    // Confirms that the tint really arrived. Without it the white checked at the end would prove
    // nothing.
    ASSERT_EQ(earlier->getDisplayedColor(), Color3B(128, 0, 255));
    node->removeFromParent();

    Node* late = Node::create();
    if (GetParam().protectedChild) {
        node->addProtectedChild(late);
    } else {
        node->addChild(late);
    }
    // The cast gives the braced list a single element type, which the loop needs because node is a
    // ProtectedNode pointer and the other two are Node pointers.
    for (Node* shown : {static_cast<Node*>(node), earlier, late}) {
        EXPECT_EQ(shown->getDisplayedColor(), Color3B(255, 255, 255));
        EXPECT_EQ(shown->getDisplayedOpacity(), 255);
    }
    node->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeNewChildTest,
                         ::testing::Values(NewChildCase{"Ordinary", false}, NewChildCase{"Protected", true}),
                         [](const ::testing::TestParamInfo<NewChildCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(NodeTest, ProtectedChildrenStayOutOfTheOrdinaryList) {
    auto* control = ProtectedNode::create();
    Node* part = Node::create();
    Node* deep = Node::create();
    // The extra level under the protected child shows whether camera masks and enter or exit calls
    // reach the whole protected subtree and not just its top.
    part->addChild(deep);
    control->addProtectedChild(part, 0, 3);
    control->addChild(Node::create());
    // The two lists are separate for counting and for tags: tag 3 is found through the protected
    // lookup and not through the ordinary one.
    EXPECT_EQ(control->getChildrenCount(), 1);
    EXPECT_EQ(control->getChildByTag(3), nullptr);
    EXPECT_EQ(control->getProtectedChildByTag(3), part);

    control->setCameraMask(2, true);
    EXPECT_EQ(deep->getCameraMask(), 2);

    control->onEnter();
    EXPECT_TRUE(deep->isRunning());
    // Clears the ordinary list and leaves the protected one. The control is still running, so deep
    // stops below because its branch is removed, not because the control exits.
    control->removeAllChildren();
    EXPECT_EQ(control->getProtectedChildren().size(), 1);
    control->removeProtectedChildByTag(3);
    EXPECT_FALSE(deep->isRunning());
    EXPECT_EQ(part->getParent(), nullptr);
    control->onExit();
}

// --- Transforms ---

struct SpaceCase {
    std::string name;
    Vec2 anchor;
    float scale;
    bool ignoreAnchor;
    // The same point seen from both sides: local in the node's space, world as its counterpart.
    // One pair therefore serves the conversions in both directions.
    Vec2 local;
    Vec2 world;
    // Given in the parent's space, which equals world space here because the parent is never moved
    // or scaled.
    Rect box;
};

class SpaceTest : public NodeTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceTest, ConvertsBothWays) {
    const SpaceCase& c = GetParam();
    Node* parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    node->setAnchorPoint(c.anchor);
    node->setContentSize(Size(100, 50));
    node->setPosition(200, 100);
    node->setScale(c.scale);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);

    Vec2 world = node->convertToWorldSpace(c.local);
    EXPECT_NEAR(world.x, c.world.x, 1e-4);
    EXPECT_NEAR(world.y, c.world.y, 1e-4);
    // Starts from the expected world point, not from the computed one, so two opposite errors
    // can't cancel each other out.
    Vec2 back = node->convertToNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-4);
    EXPECT_NEAR(back.y, c.local.y, 1e-4);
    EXPECT_TRUE(node->getBoundingBox().equals(c.box));
}

// With size 100 x 50 at (200, 100), a centred anchor puts the origin at (200 - 50, 100 - 25) =
// (150, 75), and ignoring the anchor leaves it at (200, 100). At scale 2 the far corner lies (50,
// 25) from the anchor, doubled to (100, 50), hence (300, 150).
INSTANTIATE_TEST_SUITE_P(Nodes, SpaceTest,
                         ::testing::Values(SpaceCase{"CentredAnchor", Vec2(0.5f, 0.5f), 1.0f, false,
                                                     Vec2(0, 0), Vec2(150, 75), Rect(150, 75, 100, 50)},
                                           SpaceCase{"IgnoredAnchor", Vec2(0.5f, 0.5f), 1.0f, true,
                                                     Vec2(0, 0), Vec2(200, 100), Rect(200, 100, 100, 50)},
                                           SpaceCase{"ScaledAboutTheAnchor", Vec2(0.5f, 0.5f), 2.0f, false,
                                                     Vec2(100, 50), Vec2(300, 150), Rect(100, 50, 200, 100)},
                                           SpaceCase{"BottomLeftAnchor", Vec2(0, 0), 1.0f, false,
                                                     Vec2(10, 20), Vec2(210, 120), Rect(200, 100, 100, 50)}),
                         [](const ::testing::TestParamInfo<SpaceCase>& info) { return info.param.name; });

// Touch locations come from the GL view's design resolution, so this one runs with a view.
class NodeTouchTest : public cctest::EngineGLTest {};

TEST_F(NodeTouchTest, TouchConvertsFromItsGLLocation) {
    Node* node = Node::create();
    Touch touch;
    touch.setTouchInfo(0, 10, 20);
    Vec2 gl = touch.getLocation();
    // Placing the node 5 points before the converted location makes the expected answer (5, 5)
    // whatever the design resolution is.
    node->setPosition(gl.x - 5, gl.y - 5);
    Vec2 local = node->convertTouchToNodeSpace(&touch);
    EXPECT_FLOAT_EQ(local.x, 5.0f);
    EXPECT_FLOAT_EQ(local.y, 5.0f);
}

TEST_F(NodeTest, NestedConversionsGoThroughEveryAncestor) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPosition(10, 10);
    middle->setScale(2.0f);
    middle->setPosition(5, 0);
    leaf->setPosition(1, 1);
    // Step by step: (1, 0) plus the leaf's (1, 1) is (2, 1); doubled and moved by (5, 0) it is (9,
    // 2); the root's (10, 10) makes it (19, 12).
    Vec2 world = leaf->convertToWorldSpace(Vec2(1, 0));
    EXPECT_NEAR(world.x, 10 + 5 + 2 * 2, 1e-4);
    EXPECT_NEAR(world.y, 10 + 0 + 2 * 1, 1e-4);
    // Asking for the transform up to the direct parent must stop after one step and so equal the
    // leaf's own matrix. The root's and middle's offsets would show in it otherwise.
    Mat4 direct = leaf->getNodeToParentTransform(middle);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(direct.m[i], leaf->getNodeToParentTransform().m[i]);
}

TEST_F(NodeTest, RotationTurnsClockwise) {
    Node* node = Node::create();
    node->setRotation(90);
    Vec2 x = node->convertToWorldSpace(Vec2(1, 0));
    EXPECT_NEAR(x.x, 0.0f, 1e-5);
    EXPECT_NEAR(x.y, -1.0f, 1e-5);
    // A rotation skew on one axis shears: the x axis stays, the y axis leans by 30 degrees.
    node->setRotationSkewX(30);
    node->setRotationSkewY(0);
    Vec2 xAxis = node->convertToWorldSpace(Vec2(1, 0));
    EXPECT_NEAR(xAxis.x, 1.0f, 1e-5);
    EXPECT_NEAR(xAxis.y, 0.0f, 1e-5);
    Vec2 yAxis = node->convertToWorldSpace(Vec2(0, 1));
    // The leaning y axis is (sin 30, cos 30).
    EXPECT_NEAR(yAxis.x, 0.5f, 1e-5);
    EXPECT_NEAR(yAxis.y, 0.8660254f, 1e-5);
    // The new angle equals the X skew already set, so the call changes nothing and Y stays 0. An
    // angle of 20 differs and is written to both axes.
    node->setRotation(30);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 0.0f);
    node->setRotation(20);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 20.0f);
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentsSize) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setContentSize(Size(400, 300));
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    // The position is worked out during the visit, not in the setter: half of 400 x 300 is (200,
    // 150). A new parent size therefore takes effect at the next visit, giving (50, 50).
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200, 150));
    parent->setContentSize(Size(100, 100));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(50, 50));

    // An absolute position ends the normalized mode. Setting the same normalized value again
    // counts as no change and does not bring the mode back, so the child stays at (1, 1) instead
    // of moving to (5, 5).
    child->setPosition(1, 1);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    parent->setContentSize(Size(10, 10));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(1, 1));
}

TEST_F(NodeTest, VisitRefreshesModelViewOnlyForChangedSubtrees) {
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    child->setPosition(3, 4);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    // Matrices are stored by column, so elements 12 and 13 hold the x and y translation.
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 3.0f);
    // The child itself is not touched. The visit has to pass the root's change down for its x to
    // become 10 + 3 = 13.
    root->setPosition(10, 0);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 13.0f);
}

TEST_F(NodeTest, ExplicitTransformStaysUntilASetterMarksItDirty) {
    Node* node = Node::create();
    Mat4 m;
    Mat4::createTranslation(7, 8, 0, &m);
    // Called for its side effect: it computes and caches the inverse while the node is still at
    // the origin. Without this call the check on the inverse below would have no old value to
    // find.
    node->getParentToNodeTransform();
    node->setNodeToParentTransform(m);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 7.0f);
    // The cached inverse is not marked by an explicit matrix.
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], 0.0f);
    // Marks the matrix dirty, so the next read rebuilds it from position, scale and rotation and
    // the explicit 7 is lost.
    node->setPosition(1, 1);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 1.0f);

    Mat4 extra;
    Mat4::createTranslation(0, 5, 0, &extra);
    // The extra matrix is combined with the node's own instead of replacing it: y is 1 + 5 = 6.
    node->setAdditionalTransform(&extra);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[13], 6.0f);
}

// --- Components ---

class CountingComponent : public Component {
public:
    // The name has to be set before the component is added, because the owner files components
    // under it and refuses a second one with the same name.
    static CountingComponent* create(const std::string& name) {
        auto* component = new CountingComponent();
        component->init();
        component->setName(name);
        component->autorelease();
        return component;
    }
    // Keeps the times and not just a count, so a test can tell which frames reached the component.
    void update(float dt) override { updates.push_back(dt); }
    void onEnter() override { ++enters; }
    void onExit() override { ++exits; }
    std::vector<float> updates;
    int enters = 0;
    int exits = 0;
};

TEST_F(NodeTest, ComponentsAreUpdatedEveryFrameWhileTheOwnerRuns) {
    Node* node = Node::create();
    auto* component = CountingComponent::create("counter");
    EXPECT_TRUE(node->addComponent(component));
    EXPECT_EQ(component->getOwner(), node);
    // The refused component gets no owner and is left to the pool; the lookup below still finds
    // the first one.
    EXPECT_FALSE(node->addComponent(CountingComponent::create("counter")));
    EXPECT_EQ(node->getComponent("counter"), component);

    // The owner has not entered yet, so its update is paused and these frames don't reach the
    // component.
    frames({0.0f, 0.5f});
    EXPECT_TRUE(component->updates.empty());

    node->onEnter();
    EXPECT_EQ(component->enters, 1);
    // The first frame after entering is delivered with its full 0.25, unlike a selector timer,
    // which uses its first frame to start.
    frames({0.25f, 0.5f});
    EXPECT_EQ(component->updates, (std::vector<float>{0.25f, 0.5f}));
    node->onExit();
    EXPECT_EQ(component->exits, 1);

    EXPECT_FALSE(node->removeComponent("missing"));
    EXPECT_TRUE(node->removeComponent(component));
    EXPECT_EQ(component->getOwner(), nullptr);
    // A second round of enter and exit shows that the removed component is no longer notified: its
    // count stays 1.
    node->onEnter();
    node->onExit();
    EXPECT_EQ(component->enters, 1);
}

TEST_F(NodeTest, ComponentRemovingAnotherDuringTheUpdateIsSafe) {
    class Remover : public Component {
    public:
        // Empties the owner's component collection, this object included, while the owner is still
        // walking through it. The walk has to cope with entries vanishing and with the running
        // component losing its owner's reference.
        void update(float) override { getOwner()->removeAllComponents(); }
    };
    Node* node = Node::create();
    node->onEnter();
    for (const char* name : {"a", "b", "c", "d"}) {
        Component* component = CountingComponent::create(name);
        // The counting component made just above is dropped for this name and left to the pool.
        if (name[0] == 'b') {
            component = new Remover();
            component->setName(name);
            component->autorelease();
        }
        node->addComponent(component);
    }
    // The second frame runs with no components left, so it also covers updating an owner whose
    // collection has become empty.
    frames({0.0f, 0.5f});
    EXPECT_EQ(node->getComponent("a"), nullptr);
    node->onExit();
}

}  // namespace
