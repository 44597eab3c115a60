/*
 * Checks the trash menu's answers through the tool events it fires and its presence on the scene:
 * no fires nothing and zooms out, yes fires one event and removes the menu at once. Buttons are
 * found by their pictures, so the menu has to be on the scene before a position is asked for.
 */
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

// Depth first with the node itself included; returns the first match, or null.
cocos2d::Node* find(cocos2d::Node* node, const std::function<bool(cocos2d::Node*)>& match) {
    if (match(node)) return node;
    for (cocos2d::Node* child : node->getChildren()) {
        if (cocos2d::Node* found = find(child, match)) return found;
    }
    return nullptr;
}

class TrashDrawingMenuTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        gameboard->setWord("giraffe");
        menu = TrashDrawingMenu::create();
        ASSERT_NE(menu, nullptr);
        scene()->addChild(menu);
        // The log starts before the tests tap, so it catches what their answers fire.
        events = std::make_unique<panelstest::ToolEvents>();
        frames(4, 0.05f);  // past the zoom-in
    }
    void TearDown() override {
        events.reset();
        PanelFixture::TearDown();
    }
    bool menuShown() {
        // Searches by type instead of using the menu pointer, which may be stale once the menu has
        // left.
        return find(scene(), [](cocos2d::Node* n) { return dynamic_cast<TrashDrawingMenu*>(n) != nullptr; });
    }
    // The yes/no row's buttons, by their pictures.
    cocos2d::Node* buttonNode(bool yes) {
        const std::vector<cocos2d::Node*> found = spritesShowing(menu, yes ? "yes_but_bg.png" : "no_but_bg.png");
        EXPECT_EQ(found.size(), 1u);
        // With no button found the test is already marked as failed; returning the menu keeps
        // callers from reading through null.
        return found.empty() ? menu : found.front();
    }
    cocos2d::Vec2 button(bool yes) { return centre(buttonNode(yes)); }

    TrashDrawingMenu* menu = nullptr;
    std::unique_ptr<panelstest::ToolEvents> events;
};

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
    // The position is kept because the second tap comes after the menu has gone, when the button
    // can no longer be asked.
    const cocos2d::Vec2 yes = button(true);
    tapAt(yes);
    EXPECT_EQ(events->log, std::vector<std::string>{"trash"});
    EXPECT_FALSE(menuShown());
    tapAt(yes);
    stepFrame();
    EXPECT_EQ(events->log, std::vector<std::string>{"trash"});
}

}  // namespace
