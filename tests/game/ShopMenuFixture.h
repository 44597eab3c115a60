/*
 * Opens a shop menu inside a page at a given window size, then reads its rows back and taps them.
 * A test includes it, instantiates the fixture over the window table and calls OpenPage with its
 * menu type; the static helpers then walk the node tree for rows, labels, edge pieces and buttons.
 * Taps start from world points and go through the view's touch handling, so the mapping from
 * window to scene is exercised too. SetUp and TearDown both reset the currency settings, the
 * tracker's counts and the sound hook, which are static and would carry over between tests.
 */
#pragma once

// A shop page on the bundle's art at one of several window sizes, as the application sets the window
// up, with taps through the window's pixels: the fixture of the shop lists' tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/SpriteFrameCache.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "SoundManager.h"
#include "SpriteSheetResolution.h"
#include "ViewMetrics.h"
#include "XTracker.h"
#include "game/ui/BaseMenu.h"
#include "game/ui/BundleUIFixture.h"
#include "game/view/BaseScene.h"

namespace shoptest {

struct ShopWindow {
    const char* name;
    int width;
    int height;
};

// Spans three shapes, 3:2, about 16:9 and 4:3, and the 3:2 shape at two pixel densities.
inline const ShopWindow kShopWindows[] = {{"Phone480x320", 480, 320},
                                          {"Phone960x640", 960, 640},
                                          {"Wide1136x640", 1136, 640},
                                          {"Tablet2048x1536", 2048, 1536}};

inline std::string ShopWindowName(const ::testing::TestParamInfo<ShopWindow>& info) {
    return info.param.name;
}

class ShopMenuFixture : public BundleUIFixture, public ::testing::WithParamInterface<ShopWindow> {
protected:
    // The base fixture comes first because the window change works on what it sets up. The empty
    // hook takes the place of sound playback.
    void SetUp() override {
        BundleUIFixture::SetUp();
        SoundManager::SetPlayHook([](SoundTrack) {});
        ShowAtWindowSize(GetParam().width, GetParam().height);
        CurrencyConfig::Reset();
        XTracker::GetTracker()->ClearLoggedCounts();
    }
    // Runs in the opposite direction: the page goes first and the base fixture last, as scene()
    // and director() are still needed until then.
    void TearDown() override {
        scene()->removeAllChildren();
        CurrencyConfig::Reset();
        SoundManager::SetPlayHook(nullptr);
        XTracker::GetTracker()->ClearLoggedCounts();
        director()->setContentScaleFactor(1);
        BundleUIFixture::TearDown();
    }

    // A shop page holding the menu at the top of its list; the page owns it.
    template <typename Menu>
    Menu* OpenPage() {
        page = BaseScene::create();
        EXPECT_NE(page, nullptr);
        if (page == nullptr) return nullptr;
        scene()->addChild(page);
        page->setScrollViewSize(director()->getVisibleSize());
        auto* menu = new Menu(page);
        page->AddChildToScrollView(menu);
        // Drops the reference that new gave, leaving the page's list as the owner. The returned
        // pointer is valid only while the page keeps the menu.
        menu->release();
        stepFrame();
        return menu;
    }
    // The background sprites of the rows that carry a record, in order.
    static std::vector<cocos2d::Sprite*> RecordRows(BaseMenu* menu) {
        std::vector<cocos2d::Sprite*> rows;
        for (cocos2d::Node* item : menu->getMenu()->getChildren()) {
            auto* menuItem = dynamic_cast<cocos2d::MenuItem*>(item);
            // Items without user data are not records, so they are passed over.
            if (menuItem == nullptr || menuItem->getUserData() == nullptr) continue;
            for (cocos2d::Node* child : menuItem->getChildren())
                if (auto* sprite = dynamic_cast<cocos2d::Sprite*>(child)) rows.push_back(sprite);
        }
        return rows;
    }
    // Visits a node before its children, so texts come out parent first and then in child order.
    static void CollectTexts(cocos2d::Node* node, std::vector<std::string>& texts) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node)) texts.push_back(label->getString());
        for (cocos2d::Node* child : node->getChildren()) CollectTexts(child, texts);
    }
    static std::vector<std::string> TextsOf(cocos2d::Node* node) {
        std::vector<std::string> texts;
        CollectTexts(node, texts);
        return texts;
    }
    static std::vector<cocos2d::Node*> EdgePieces(cocos2d::Node* row) {
        std::vector<cocos2d::Node*> edges;
        for (cocos2d::Node* child : row->getChildren())
            if (child->getName() == "edgePiece") edges.push_back(child);
        return edges;
    }
    // The first label directly on the row: its first line.
    static cocos2d::Label* FirstLine(cocos2d::Node* row) {
        for (cocos2d::Node* child : row->getChildren())
            if (auto* label = dynamic_cast<cocos2d::Label*>(child)) return label;
        return nullptr;
    }
    // A tap at a world point, through the window's pixels.
    void TapWorld(const cocos2d::Vec2& point) {
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        // Begin and end share one id, which makes them a single touch.
        intptr_t id = 1;
        float x = point.x * glView()->getScaleX() + viewport.origin.x;
        // World y grows upwards from the bottom of a 320-high scene, window y downwards. With
        // scale 2 and no viewport offset, world (100, 300) becomes pixel (200, 40).
        float y = (320 - point.y) * glView()->getScaleY() + viewport.origin.y;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
        stepFrame();
    }
    static cocos2d::Node* Button(cocos2d::Node* row) {
        return row->getChildByName(BaseMenu::kButtonChildName);
    }
    // The midpoint of two opposite corners in world space, so scaling and anchors of the parents
    // are accounted for.
    static cocos2d::Vec2 WorldCentre(cocos2d::Node* node) {
        const cocos2d::Size size = node->getContentSize();
        return (node->convertToWorldSpace(cocos2d::Vec2::ZERO) +
                node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height))) /
               2;
    }
    // Expects an unrotated node, as the two corners are taken as low and high.
    static cocos2d::Rect WorldBox(cocos2d::Node* node) {
        const cocos2d::Size size = node->getContentSize();
        const cocos2d::Vec2 low = node->convertToWorldSpace(cocos2d::Vec2::ZERO);
        const cocos2d::Vec2 high = node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height));
        return cocos2d::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    }
    float RowWidth() const {
        const float visible = director()->getVisibleSize().width;
        // The width less a twentieth, cut to whole units: 480 gives 456, and 568 gives 539 from
        // 539.6.
        return static_cast<float>(static_cast<int>(visible - visible / 20));
    }

    // Not owned: the scene holds the page, and TearDown removes it.
    BaseScene* page = nullptr;
};

}  // namespace shoptest
