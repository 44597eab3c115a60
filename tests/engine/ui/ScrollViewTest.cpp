#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include "UIFixture.h"
#include "base/ObjectFactory.h"

using namespace cocos2d;
using cocos2d::ui::ScrollView;

namespace {

class ScrollViewTest : public UIFixture {};

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainerAndTheFactoryKnowsTheType) {
    ScrollView* view = ScrollView::create();
    ASSERT_NE(view, nullptr);
    view->setContentSize(Size(100, 200));
    view->setInnerContainerSize(Size(100, 800));
    scene()->addChild(view);
    Node* child = Node::create();
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildrenCount(), 1);
    stepFrame();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ScrollView");
    ASSERT_NE(info, nullptr);
    auto* made = dynamic_cast<ScrollView*>(info->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "ScrollView");
}

}  // namespace
