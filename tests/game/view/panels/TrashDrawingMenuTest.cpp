#include "PanelFixture.h"

#include <functional>

#include "2d/Label.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/panels/TrashDrawingMenu.h"

using panelstest::PanelFixture;

namespace {

bool anyLabelContains(cocos2d::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
        if (label->getString().find(text) != std::string::npos) return true;
    }
    for (cocos2d::Node* child : node->getChildren()) {
        if (anyLabelContains(child, text)) return true;
    }
    return false;
}

cocos2d::Node* find(cocos2d::Node* node, const std::function<bool(cocos2d::Node*)>& match) {
    if (match(node)) return node;
    for (cocos2d::Node* child : node->getChildren()) {
        if (cocos2d::Node* found = find(child, match)) return found;
    }
    return nullptr;
}

template <class Base>
class TrashDrawingMenuBase : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        this->gameboard->setWord("giraffe");
        menu = TrashDrawingMenu::create();
        ASSERT_NE(menu, nullptr);
        this->scene()->addChild(menu);
        events = std::make_unique<panelstest::ToolEvents>();
        this->frames(4, 0.05f);  // past the zoom-in
    }
    void TearDown() override {
        events.reset();
        Base::TearDown();
    }
    bool menuShown() {
        return find(this->scene(), [](cocos2d::Node* n) { return dynamic_cast<TrashDrawingMenu*>(n) != nullptr; });
    }
    // The yes/no row's buttons, by their pictures.
    cocos2d::Node* buttonNode(bool yes) {
        const std::vector<cocos2d::Node*> found =
            PanelFixture::spritesShowing(menu, yes ? "yes_but_bg.png" : "no_but_bg.png");
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? menu : found.front();
    }
    cocos2d::Vec2 button(bool yes) { return PanelFixture::centre(buttonNode(yes)); }

    TrashDrawingMenu* menu = nullptr;
    std::unique_ptr<panelstest::ToolEvents> events;
};

using TrashDrawingMenuTest = TrashDrawingMenuBase<PanelFixture>;
using TrashDrawingMenuWindows = TrashDrawingMenuBase<panelstest::PanelWindowTest>;

// Title, message and both buttons lie in the window, the texts drawn at a readable height; yes lies
// right of no, and a tap at its centre trashes the drawing.
TEST_P(TrashDrawingMenuWindows, TextsAndButtonsLieInTheWindowAndYesActsOnATapAtItsCentre) {
    const std::vector<cocos2d::Label*> labels = labelsUnder(menu);
    ASSERT_GE(labels.size(), 4u) << "title, message, no and yes";
    for (cocos2d::Label* label : labels) {
        const cocos2d::Rect box = worldBox(label);
        EXPECT_TRUE(inWindow(box)) << label->getString() << " at " << box.origin.x << ", " << box.origin.y;
        EXPECT_GT(box.size.height, 4.0f) << label->getString();
    }
    const cocos2d::Rect no = worldBox(buttonNode(false));
    const cocos2d::Rect yes = worldBox(buttonNode(true));
    EXPECT_TRUE(inWindow(no));
    EXPECT_TRUE(inWindow(yes));
    EXPECT_GE(yes.getMinX(), no.getMaxX());
    tapAt(button(true));
    EXPECT_EQ(events->log, std::vector<std::string>{"trash"});
}

INSTANTIATE_TEST_SUITE_P(Windows, TrashDrawingMenuWindows, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         panelstest::windowTestName);

TEST_F(TrashDrawingMenuTest, TheMessageNamesTheWordBeingDrawn) {
    EXPECT_TRUE(anyLabelContains(menu, "giraffe"));
}

TEST_F(TrashDrawingMenuTest, NoZoomsOutAndFiresNothing) {
    tapAt(button(false));
    EXPECT_TRUE(menuShown()) << "still zooming out";
    frames(12);
    EXPECT_FALSE(menuShown());
    EXPECT_TRUE(events->log.empty());
}

TEST_F(TrashDrawingMenuTest, YesTrashesOnceAndTheMenuIsGoneAtOnce) {
    const cocos2d::Vec2 yes = button(true);
    tapAt(yes);
    EXPECT_EQ(events->log, std::vector<std::string>{"trash"});
    EXPECT_FALSE(menuShown());
    tapAt(yes);
    stepFrame();
    EXPECT_EQ(events->log, std::vector<std::string>{"trash"});
}

}  // namespace
